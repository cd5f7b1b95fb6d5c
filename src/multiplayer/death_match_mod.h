#pragma once
// A team death-match level: nothing is saved and nobody comes back by themselves; while the local
// player has no living character, two large team buttons let them (re)enter in team 1 at spawn
// point 0 or in team 2 at spawn point 1.
#include <string>

#include "platform/engine/component.h"
#include "platform/ui/gui.h"

namespace norvo {

class PlayerConnector;

class DeathMatchMod : public Component {
 public:
  std::string TeamA, TeamB;          // pictures of the two team buttons
  GUISkin skin;                      // the look of the buttons
  Ref<PlayerConnector> playerConnector;  // this machine's, before its first character exists

  void Awake() override;
  void Update() override;
  void OnGUI() override;

  // The local player has no living character and must choose a team.
  bool ChoosingTeam() const;
  void JoinTeam(uint8_t team, int spawnpoint);
};

}  // namespace norvo
