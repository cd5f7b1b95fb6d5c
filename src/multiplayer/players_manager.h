#pragma once
// The list of players of a match, with their team, score and deaths. The server changes it; it
// travels to every machine as one text (PlayersData), which each machine reads back into the
// lists. Lives on the match manager.
//
// The text: six fields separated by "|", each a list whose every element is followed by ",":
// ids, teams, scores, deaths, names, and the team names. Names and teams are written as they
// are, so the server cleans the separators out of what a client sends.
#include <string>
#include <vector>

#include "platform/replication/network_behaviour.h"

namespace norvo {

struct PlayerData {
  int ID = 0;
  int Score = 0;
  std::string Team;
  int Dead = 0;
  std::string Name;
};

// The players text of `players` (an entry with ID -1 is left out) and `teams`.
std::string WritePlayersText(const std::vector<PlayerData>& players, const std::vector<std::string>& teams);
// Reads a players text; fewer than six fields give empty lists, a missing or unparsable number
// reads as 0 and a missing text as "".
void ReadPlayersText(const std::string& text, std::vector<PlayerData>& players, std::vector<std::string>& teams);
// `text` without the players text's separators, for a name or team a client sent.
std::string WithoutPlayersSeparators(std::string text);

class PlayersManager : public NetworkBehaviour {
 public:
  float VersionCheckDelay = 5;  // no game logic reads it
  std::string PlayersData;      // synchronised, hook OnDataChanged
  std::vector<std::string> TeamsList;
  std::vector<PlayerData> PlayerList;

  void Awake() override;
  void OnStartClient() override;

  void UpdatePlayerInfo(int id, int score, int dead, std::string name, std::string team, std::string gameKey,
                        bool isconnected);
  void AddScore(int id, int score, int dead);
  void RemovePlayer(int id);
  PlayerData GetPlayerData(int ID) const;
  void ClearPlayers();
  void AddPlayer(int id);
  void AddTeam(std::string team);
  void ReadData(std::string data);
  void OnDataChanged(std::string data);

 private:
  PlayerData* find(int id);
  void keepTeamsInUse();
  void rewrite();
};

}  // namespace norvo
