#pragma once
// Counts kills and deaths into the match's players list and announces every kill to every
// machine, which shows it as a kill badge and, on the killer's own machine, in the kill feed:
// the display's "PushKillText" and "Kill" are told by name, as the display lies above the match.
// Without a display a kill is counted and logged but not shown.
// Counts change on the server only; clients learn them from the players text and the
// announcement. Lives on the match manager's object.
//
// Ids are players' connection ids; -1 is a computer character or an attacker that is no player
// (the zone hurts as -10). A death by one's own hand (starving, one's own grenade) is a death and
// no kill.
#include <string>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class PlayersManager;

class ScoreManager : public NetworkBehaviour {
 public:
  bool Toggle = false;  // flipped by the Tab key, for the display to read

  void Update() override;

  void UpdateScore(int killer, int victim, int score);
  void AddScore(int score, int id);
  void AddDead(int dead, int id);
  void UpdatePlayerScore(int id, int score, int dead);
  void AddKillText(int killer, int victim, std::string killtype, int killerscore);

  void CmdScoreUpdate(int killer, int victim, int score);
  void RpcScoreReceived(int killer, int victim, int score);

 private:
  PlayersManager* players() const;
  // The name a kill shows for `id`: "Bot" for -1, "N/A" for no entry or an empty name, never
  // with markup of its own.
  std::string shownName(int id) const;
};

}  // namespace norvo
