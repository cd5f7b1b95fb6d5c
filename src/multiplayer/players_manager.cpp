#include "multiplayer/players_manager.h"

#include <algorithm>
#include <charconv>

#include "multiplayer/player_lobby.h"
#include "platform/engine/reflect.h"
#include "platform/net/utf8.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(PlayerData) { record.fields<&Self::ID, &Self::Score, &Self::Team, &Self::Dead, &Self::Name>(); }

NORVO_NETWORK_COMPONENT(PlayersManager, NetworkBehaviour) {
  type.fields<&Self::VersionCheckDelay>().syncVar<&Self::PlayersData, &Self::OnDataChanged>();
}

namespace {

// Keeps empty parts, so n separators always give n + 1 parts: "a,b," gives "a", "b" and "".
// Columns of the players text rely on this to stay aligned.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
    parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

int numberOr0(const std::vector<std::string>& list, size_t i) {
  if (i >= list.size()) return 0;
  int value = 0;
  const std::string& s = list[i];
  // The whole element must be a number that fits: "-3" gives -3, while "12x", "+5", "" and an
  // overflowing value all give 0.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() ? value : 0;
}

std::string textOrEmpty(const std::vector<std::string>& list, size_t i) { return i < list.size() ? list[i] : ""; }

}  // namespace

// A player {7, 12, "red", 3, "Ann"} with the team list {"red"} becomes "7,|red,|12,|3,|Ann,|red,".
// Each kept player adds one element to all five columns, which is what lets the reader match them
// by position.
std::string WritePlayersText(const std::vector<PlayerData>& players, const std::vector<std::string>& teams) {
  std::string ids, teamOf, scores, deaths, names, teamNames;
  for (const PlayerData& p : players) {
    if (p.ID == -1) continue;
    ids += std::to_string(p.ID) + ",";
    teamOf += p.Team + ",";
    scores += std::to_string(p.Score) + ",";
    deaths += std::to_string(p.Dead) + ",";
    names += p.Name + ",";
  }
  for (const std::string& t : teams) teamNames += t + ",";
  return ids + "|" + teamOf + "|" + scores + "|" + deaths + "|" + names + "|" + teamNames;
}

void ReadPlayersText(const std::string& text, std::vector<PlayerData>& players, std::vector<std::string>& teams) {
  // Cleared before the check, so a text that is too short empties the lists instead of leaving old
  // players in them.
  players.clear();
  teams.clear();
  const std::vector<std::string> parts = split(text, '|');
  if (parts.size() < 6) return;
  std::vector<std::vector<std::string>> lists;
  for (size_t i = 0; i < 6; ++i) lists.push_back(split(parts[i], ','));
  const auto& ids = lists[0];
  for (size_t i = 0; i < ids.size(); ++i) {
    // The comma after the last id produces one empty element, which is not a player.
    if (ids[i].empty()) continue;
    // The order of PlayerData's fields differs from that of the text: score is column 2, team
    // column 1, deaths column 3 and name column 4. Changing either order means changing these
    // indices.
    players.push_back({numberOr0(ids, i), numberOr0(lists[2], i), textOrEmpty(lists[1], i), numberOr0(lists[3], i),
                       textOrEmpty(lists[4], i)});
  }
  for (const std::string& t : lists[5])
    if (std::find(teams.begin(), teams.end(), t) == teams.end()) teams.push_back(t);
}

std::string WithoutPlayersSeparators(std::string text) {
  std::erase_if(text, [](char c) { return c == '|' || c == ','; });
  return text;
}

void PlayersManager::Awake() { ClearPlayers(); }

// A client joining late gets the text with the object's whole state: read it once.
void PlayersManager::OnStartClient() {
  // The server's lists are the source of the text, so it does not read them back, even when it is
  // also a client.
  if (!isServer()) ReadData(PlayersData);
}

// The pointer leads into PlayerList and is good only until an entry is added or removed.
PlayerData* PlayersManager::find(int id) {
  auto it = std::find_if(PlayerList.begin(), PlayerList.end(), [id](const PlayerData& p) { return p.ID == id; });
  return it == PlayerList.end() ? nullptr : &*it;
}

void PlayersManager::rewrite() { SetSyncVar<&PlayersManager::PlayersData>(WritePlayersText(PlayerList, TeamsList)); }

// Names and teams enter the list no longer than the lobby's names, so that the text stays far
// below what one synchronised string may hold whoever sends what.
void PlayersManager::UpdatePlayerInfo(int id, int /*score*/, int dead, std::string name, std::string team,
                                      std::string /*gameKey*/, bool /*isconnected*/) {
  name = utf8::CutToBytes(std::move(name), kLobbyNameBytes);
  team = utf8::CutToBytes(std::move(team), kLobbyNameBytes);
  AddPlayer(id);
  AddTeam(team);
  *find(id) = {id, 0, std::move(team), dead, std::move(name)};
  keepTeamsInUse();
  rewrite();
}

// A team nobody plays in any more leaves the list, so that changing team again and again does not
// grow it.
void PlayersManager::keepTeamsInUse() {
  std::erase_if(TeamsList, [&](const std::string& team) {
    return std::none_of(PlayerList.begin(), PlayerList.end(), [&](const PlayerData& p) { return p.Team == team; });
  });
}

// Both numbers are amounts to add, not new totals: a score of 12 with 1 passed becomes 13. An
// unknown id changes nothing and sends nothing.
void PlayersManager::AddScore(int id, int score, int dead) {
  PlayerData* p = find(id);
  if (!p) return;
  p->Score += score;
  p->Dead += dead;
  rewrite();
}

void PlayersManager::RemovePlayer(int id) {
  world().log().Info(std::to_string(id) + " Removed");
  if (auto it = std::find_if(PlayerList.begin(), PlayerList.end(), [id](const PlayerData& p) { return p.ID == id; });
      it != PlayerList.end())
    PlayerList.erase(it);
  keepTeamsInUse();
  rewrite();
}

// Returns a copy. An unknown id gives a default entry, whose ID is 0 rather than the id asked for.
PlayerData PlayersManager::GetPlayerData(int ID) const {
  for (const PlayerData& p : PlayerList)
    if (p.ID == ID) return p;
  return {};
}

void PlayersManager::ClearPlayers() {
  PlayerList.clear();
  TeamsList.clear();
}

void PlayersManager::AddPlayer(int id) {
  if (!find(id)) PlayerList.push_back({id, 0, "", 0, ""});
}

void PlayersManager::AddTeam(std::string team) {
  if (std::find(TeamsList.begin(), TeamsList.end(), team) == TeamsList.end()) TeamsList.push_back(std::move(team));
}

void PlayersManager::ReadData(std::string data) { ReadPlayersText(data, PlayerList, TeamsList); }

void PlayersManager::OnDataChanged(std::string data) {
  // The text is stored first because the next line moves it away.
  SetSyncVar<&PlayersManager::PlayersData>(data);
  ReadData(std::move(data));
}

}  // namespace norvo
