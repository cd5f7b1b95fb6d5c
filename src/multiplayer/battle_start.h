#pragma once
// Begins the battle once the play scene has loaded, on every machine: the game is playing and
// hits count. On the server it also brings in the match's computer players: the game's bot
// count of them from the scene's on-demand enemy spawner, each armed with its starter items and
// fighting at once. With an airplane template it sends the drop airplane over the level's
// spawner a countdown after the scene began, with every player seated in it. It sits on the match
// manager until the match manager runs the match itself.
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class AICharacterShooterNav;

class BattleStart : public Component {
 public:
  std::vector<Ref<AICharacterShooterNav>> AIs;  // the match's computer players
  Ref<SceneObject> AirplaneObject;              // the drop airplane; none: no flight
  float CountdownToPlane = 10;                  // seconds from the scene's start to the airplane

  void Awake() override;
  void Start() override;
  void Update() override;

  void SpawnAI();
  void EquipItemAI();
  // Server: an airplane from the level's spawner that passes over `passingTo`.
  void SpawnPlane(bool drop, Vec3 passingTo);
  void getInThePlane();

 private:
  bool planeSent_ = false;
};

}  // namespace norvo
