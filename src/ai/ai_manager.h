#pragma once
// The scene's shared look-up of targets by tag. Brains, drops and spawners ask it where the
// objects of a tag are instead of each searching the whole scene: a tag asked for since the last
// refresh is searched again at most every UpdateInterval, a tag nobody asks for is not searched
// at all and keeps its last list. Reached through Norvo::aiManager.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

// The objects that bore one tag at the last refresh.
class TargetCollector {
 public:
  std::vector<Ref<SceneObject>> Targets;
  bool IsActive = false;  // asked for since the last refresh

  void SetTarget(World& world, const std::string& tag);
  void Clear() { Targets.clear(); }
};

class AIManager : public Component {
 public:
  std::map<std::string, std::shared_ptr<TargetCollector>> TargetList;
  int TargetTypeCount = 0;   // collectors the last refresh searched
  float UpdateInterval = 0.1f;
  float timeTmp = 0;         // time of the last refresh
  std::string PlayerTag = "Player";

  void Update() override;

  // A tag seen for the first time is searched at once and registered, but this call gives
  // none; later calls mark its collector asked for and give it.
  TargetCollector* FindTargetTag(const std::string& tag);
  // Whether an object of PlayerTag lies within `distance` (inclusive) of `position`, as the
  // collector last saw them; false before the tag is registered.
  bool IsPlayerAround(Vec3 position, float distance) const;
  // Forgets every tag (the game is quit).
  void Clear();
};

}  // namespace norvo
