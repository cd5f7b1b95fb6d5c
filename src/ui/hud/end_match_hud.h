#pragma once
// The end of a match for this machine's player, on the Win and Lose pages: its name, kills and
// rank, and on the Lose page who killed it with what. Once the match has told this machine its
// rank, the stored counters take the match in: a win adds to "Win" and the match's kills to
// "Kills", once per match however often a page shows.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class UIText;

class EndMatchHUD : public Component {
 public:
  Ref<UIText> PlayerName;
  Ref<UIText> KillCount;
  Ref<UIText> Rank;
  Ref<UIText> Rank2;
  Ref<UIText> KilledBy;  // "killed by NAME with WEAPON"

  // Watches the match from the spectator's free camera instead of the own dead character's.
  void EnableSpectre(bool on);
  // Leaves the game for the menu.
  void QutGame();

  void OnEnable() override;
  void Update() override;

 private:
  void show();
};

// What the local player's death text says: a player killer by the players list's name, a
// computer character by its own ("Bot" when this machine did not see whose attack it was), the
// zone for the zone's damage; and the weapon the killer holds, when known.
std::string KilledByText(World& world);

}  // namespace norvo
