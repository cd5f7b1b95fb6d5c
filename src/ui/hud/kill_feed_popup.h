#pragma once
// The killer's own note of a kill: its kill count in a frame that shows for Duration seconds.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class UIText;

class KillFeedPopup : public Component {
 public:
  Ref<SceneObject> Frame;
  Ref<UIText> KillCount;
  float Duration = 3;
  double timeTmp = 0;  // when the last kill was shown

  void Kill(std::string victim, std::string killer, int killcount, std::string killtype);

  void Update() override;
};

}  // namespace norvo
