#pragma once
// The kill badges down the side of the display: one line per kill (killer, the kill type in
// amber, the victim), newest at the bottom, each gone after LifeTime seconds. Pushing a badge
// beyond ShowLimit lets the oldest go at once.
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class UIText;

class GUIKillBadge : public Component {
 public:
  Ref<UIText> KillText;
  double timeTemp = 0;   // when it was pushed
  bool expired = false;  // pushed out by newer ones: goes in the next frame, whatever its age
};

class GUIKillBadgeManager : public Component {
 public:
  Ref<SceneObject> killBadge;  // the template of one badge
  float LifeTime = 4;
  int ShowLimit = 0;
  std::vector<Ref<GUIKillBadge>> badgeList;

  void PushKillText(std::string killer, std::string victim, std::string killtype);
  void PushText(std::string text);

  void Update() override;
};

}  // namespace norvo
