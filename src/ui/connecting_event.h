#pragma once
// The "connecting" indicator: a spinner and a line of text while a join is under way, which
// reads "Connecting Time out" once Timeout seconds have passed. Success is told by the lobby
// opening, not here.
#include "platform/engine/component.h"

namespace norvo {

class UIText;

class ConnectingEvent : public Component {
 public:
  Ref<UIText> TextInfo;
  float Timeout = 10;  // seconds
  Ref<SceneObject> Preloading;
  float timeTemp = 0;
  bool conneted = false;

  void OnEnable() override;
  void Update() override;
};

}  // namespace norvo
