#pragma once
// Begins the battle once the play scene has loaded, on every machine: the game is playing and
// hits count. On the server it also brings in the match's computer players: the game's bot
// count of them from the scene's on-demand enemy spawner, each armed with its starter items and
// fighting at once. It sits on the match manager until the match manager runs the match itself.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class AICharacterShooterNav;

class BattleStart : public Component {
 public:
  std::vector<Ref<AICharacterShooterNav>> AIs;  // the match's computer players

  void Start() override;

  void SpawnAI();
  void EquipItemAI();
};

}  // namespace norvo
