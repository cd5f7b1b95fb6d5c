// The network game with a host and clients in one process: late joiners get a connector and a
// character, the players list agrees everywhere, a hostile client gets its own character and
// nothing else, and a kicked client is gone whatever it does.
#include <gtest/gtest.h>

#include "hosted_game.h"
#include "characters/character_system.h"
#include "core/character_manager.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "multiplayer/player_lobby.h"
#include "multiplayer/player_connector.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo::testing {
namespace {

// The menu's managers (kept across loads) and a level with two spawn points.
const char* kLobby = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"name": "Managers", "components": [{"type": "GameManager"},
    {"type": "CharacterManager", "CharacterPresets": [{"CharacterPrefab": {"template": "templates/walker"}}]}]},
  {"name": "Network", "components": [{"type": "GameNetwork", "lobbyScene": "lobby", "networkAddress": "127.0.0.1",
    "maxConnections": 8,
    "lobbyPlayerPrefab": {"template": "templates/lobby_player"},
    "gamePlayerPrefab": {"template": "templates/connector"}, "playerPrefab": {"template": "templates/connector"},
    "NetworkGamePlay": {"template": "templates/match"}}]}]})";
// The spawn points lie at x = 10 and x = -10, which the test of the host's start relies on. The
// level has its own registry and the PlayerManager.
const char* kLevel = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "PlayerManager"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60], "components": [{"type": "BoxCollider"}]},
  {"name": "Spawn A", "position": [10, 0.05, 0], "components": [{"type": "PlayerSpawner"}]},
  {"name": "Spawn B", "position": [-10, 0.05, 0], "components": [{"type": "PlayerSpawner"}]}]})";

struct NetworkGame : HostedGame {
  NetworkGame() {
    data.scene("lobby", kLobby);
    data.scene("level", kLevel);
    data.write("templates/walker.json", R"({"object": {"name": "Walker", "components": [{"type": "NetworkIdentity"},
      {"type": "CharacterController"}, {"type": "CharacterMotor"}, {"type": "CharacterSystem"}]}})");
    data.write("templates/connector.json",
               R"({"object": {"name": "Connector", "components": [{"type": "NetworkIdentity"}, {"type": "PlayerConnector"}]}})");
    data.write("templates/lobby_player.json",
               R"({"object": {"name": "Lobby", "components": [{"type": "NetworkIdentity"}, {"type": "LobbyPlayer"}]}})");
    data.write("templates/match.json", R"({"object": {"name": "Match", "components": [{"type": "NetworkIdentity"},
      {"type": "PlayersManager"}, {"type": "ScoreManager"}, {"type": "NetworkGameplayManager", "CountdownToPlane": 0}]}})");
    start();
  }
  static std::vector<CharacterSystem*> characters(World& w) { return w.FindObjectsOfType<CharacterSystem>(); }
  static PlayersManager* players(World& w) { return w.FindObjectOfType<PlayersManager>(); }
};

TEST_F(NetworkGame, TheHostsStartLogsEveryStepAndPlaysItsOwnCharacter) {
  LogCapture log(host->log());
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) != nullptr; }, 150));
  const std::vector<std::string> expected{"On Start Host", "Received server info Hosting 127.0.0.1", "Host game Max8",
                                          "On Lobby server create lobby player", "Game is begin.."};
  std::vector<std::string> seen = log.texts();
  size_t at = 0;
  // Advances only when the next expected line turns up, so other lines may come between. Reaching
  // 5 proves that all were logged in this order.
  for (const std::string& line : seen)
    if (at < expected.size() && line == expected[at]) ++at;
  EXPECT_EQ(at, expected.size()) << "in this order";
  const int id = mine(*host)->NetID;
  EXPECT_EQ(log.count("NetID " + std::to_string(id) + " has connect to the server"), 1);
  EXPECT_EQ(log.count("Spawn player Net ID" + std::to_string(id) + " info 0 key "), 1);
  EXPECT_TRUE(Norvo::Of(*host).gameManager->IsBattleStart) << "the match manager began the battle";
  const float x = mine(*host)->transform().position().x;
  // Accepts either spawn point: x = -9.95 gives 0.05 and passes, while a character left at the
  // origin gives 10 and fails.
  EXPECT_TRUE(std::abs(std::abs(x) - 10) < 0.1f) << "at a spawn point, not at " << x;
}

// A level whose character preset names no template plays on without a character, and says why.
TEST_F(NetworkGame, AnEmptyCharacterPresetSpawnsNothingAndSaysWhy) {
  Norvo::Of(*host).characterManager->CharacterPresets[0].CharacterPrefab = {};
  LogCapture log(host->log());
  hostTheLevel();
  peers->tick(100);
  EXPECT_EQ(mine(*host), nullptr);
  EXPECT_EQ(log.count(LogLevel::Warning, "Level \"level\" has no player character: character preset 0 has no "
                                         "CharacterPrefab"),
            1);
}

TEST_F(NetworkGame, LateJoinersGetACharacterEachAndThePlayersListAgreesEverywhere) {
  hostTheLevel();
  World& a = join("a");
  World& b = join("b");
  LogCapture logA(a.log()), logB(b.log());
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && mine(a) && mine(b); }, 300));
  ASSERT_TRUE(peers->tickUntil([&] { return characters(a).size() == 3 && characters(b).size() == 3; }, 100));
  // Every message of the server about a connector or a character finds it on the client.
  for (const LogCapture* log : {&logA, &logB})
    for (const std::string& line : log->texts()) EXPECT_EQ(line.find("Dropped a message"), std::string::npos) << line;
  std::set<int> ids;
  for (World* w : {host, &a, &b}) {
    ids.insert(mine(*w)->NetID);
    EXPECT_EQ(Norvo::Of(*w).gameManager->PlayerNetID, mine(*w)->NetID);
    EXPECT_TRUE(w->FindObjectsOfType<PlayerConnector>().empty()) << "connectors go once characters exist";
  }
  EXPECT_EQ(ids.size(), 3u);
  auto agree = [&] {
    const std::string& text = players(*host)->PlayersData;
    return players(a) && players(b) && players(a)->PlayersData == text && players(b)->PlayersData == text;
  };
  ASSERT_TRUE(peers->tickUntil(agree, 50));
  EXPECT_EQ(players(a)->PlayerList.size(), 3u);
  EXPECT_EQ(players(b)->GetPlayerData(mine(a)->NetID).Name, "Player a");

  // A kill as the match counts it, then a leave.
  const int killed = mine(b)->NetID;
  {
    World::Scope scope(*host);
    players(*host)->AddScore(mine(a)->NetID, 1, 0);
    players(*host)->AddScore(killed, 0, 1);
  }
  ASSERT_TRUE(peers->tickUntil(agree, 50));
  EXPECT_EQ(players(b)->GetPlayerData(killed).Dead, 1);
  {
    World::Scope scope(b);
    network(b).LeaveMatch();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return players(*host)->PlayerList.size() == 2; }, 100));
  ASSERT_TRUE(peers->tickUntil([&] { return players(a)->PlayersData == players(*host)->PlayersData; }, 50));
  EXPECT_EQ(players(a)->GetPlayerData(killed).ID, 0) << "the leaver is gone from the list";
}

// Spawning answers with the object only when every machine gets it: a client's request (which the
// peer cannot spawn) gives none and leaves no local copy behind.
TEST_F(NetworkGame, ASpawnRequestGivesTheObjectOnlyWhenItWasSpawned) {
  data.write("templates/crate.json",
             R"({"object": {"name": "Crate", "components": [{"type": "NetworkIdentity"}]}})");
  hostTheLevel();
  World& a = join("a");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(a) != nullptr; }, 300));
  auto crates = [](World& w) {
    size_t n = 0;
    for (NetworkIdentity* id : w.FindObjectsOfType<NetworkIdentity>()) n += id->object().name.rfind("Crate", 0) == 0;
    return n;
  };
  auto request = [](World& w, bool item) {
    World::Scope scope(w);
    w.service<NetworkPeer>().RegisterSpawnable("templates/crate");
    SceneObject& original = *w.templates().Load("templates/crate");
    return item ? network(w).RequestSpawnItem(original, 0, 1, Vec3{1, 0, 0}, Quat::identity())
                : network(w).RequestSpawnObject(original, Vec3{1, 0, 0}, Quat::identity());
  };
  EXPECT_EQ(request(a, false), nullptr);
  EXPECT_EQ(request(a, true), nullptr);
  EXPECT_EQ(crates(a), 0u) << "no copy is left on the client";
  EXPECT_NE(request(*host, false), nullptr);
  ASSERT_TRUE(peers->tickUntil([&] { return crates(a) == 1; }, 50)) << "the host's crate reaches the client";
  EXPECT_EQ(crates(*host), 1u);
}

TEST_F(NetworkGame, AHostileClientGetsOneCharacterUnderItsOwnIdAndNothingElse) {
  hostTheLevel();
  // Joins first, because its character and ID are what the other client claims below.
  World& honest = join("honest");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && mine(honest); }, 300));
  World& bad = join("bad");
  PlayerConnector* connector = nullptr;
  ASSERT_TRUE(peers->tickUntil([&] {
    for (PlayerConnector* c : bad.FindObjectsOfType<PlayerConnector>())
      if (c->isLocalPlayer() && c->ConnectID != -1) connector = c;
    return connector != nullptr;
  }));
  // Turned off as soon as the ID is known, so that the spawn requests come from the commands
  // below.
  connector->AutoSpawn = false;
  const int own = connector->ConnectID;
  const int other = mine(honest)->NetID;
  SceneObject* foreign = nullptr;
  // Finds this client's copy of the honest player's character, the object it then names as its
  // own.
  for (CharacterSystem* c : characters(bad))
    if (c->NetID == other) foreign = &c->object();
  ASSERT_NE(foreign, nullptr);
  {
    World::Scope scope(bad);
    connector->Command<&PlayerConnector::CmdTellServerMyCharacter>(Ref<SceneObject>(foreign));
    // Asks three times under the other player's ID. The host must go by the connection, not the ID
    // sent, and must not give a character per request.
    for (int i = 0; i < 3; ++i)
      connector->Command<&PlayerConnector::CmdRequestSpawnPlayer>(Vec3{}, other, std::string("uid-x"),
                                                                 std::string("Evil|,"), 0, std::string("k"), -1);
  }
  // Starts before the ticks that carry the commands to the host, so that it catches the warning.
  LogCapture log(host->log());
  peers->tick(30);
  EXPECT_EQ(log.count(LogLevel::Warning, "Connection " + std::to_string(own) + " named a character it does not own"), 1);
  std::vector<int> ids;
  for (CharacterSystem* c : characters(*host)) ids.push_back(c->NetID);
  // Both lists are sorted because the search order of the characters is not what is being tested.
  std::sort(ids.begin(), ids.end());
  std::vector<int> expected{mine(*host)->NetID, other, own};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected) << "one character more, under the connector's own id";
  // The players list shows the name this client joined with, while the character takes the one
  // from the request, cleaned.
  EXPECT_EQ(players(*host)->GetPlayerData(own).Name, "Player bad");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(bad) != nullptr; }));
  EXPECT_EQ(mine(bad)->NetID, own);
  EXPECT_EQ(mine(bad)->UserName, "Evil") << "the separators are cleaned out";
}

// Every client is sent every player's UID. One that claims another's is refused without the
// proof of the install it belongs to; the same install, started again, takes its character back
// at once from the connection it left behind.
TEST_F(NetworkGame, AUidIsPlayedOnlyWithItsInstallsProofAndThatTakesTheCharacterBack) {
  hostTheLevel();
  World& victim = join("victim");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(victim) != nullptr; }, 300));
  const NetId character = Peers::peer(victim).clientConnection()->player(0)->netId();
  LogCapture log(host->log());

  World& thief = add("thief", "Thief");
  {
    World::Scope scope(thief);
    Norvo::Of(thief).gameManager->UserID = mine(victim)->UserID;
    network(thief).networkPort = network(*host).networkPort;
    network(thief).JoinGame();
  }
  peers->tick(150);
  EXPECT_EQ(mine(thief), nullptr) << "no character for a borrowed UID";
  const std::vector<std::string> seen = log.texts();
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& line) {
              return line.ends_with(" claimed a save identity without its install's proof; it plays none");
            }),
            1);
  EXPECT_TRUE(mine(victim) && mine(victim)->IsAlive) << "the victim plays on";

  // The victim's install again, as a process started anew: same UID, same secret.
  World& again = add("again", "Player victim");
  {
    World::Scope scope(again);
    Norvo::Of(again).gameManager->UserID = mine(victim)->UserID;
    again.prefs().SetString("UID_SECRET", victim.prefs().GetString("UID_SECRET"));
    network(again).networkPort = network(*host).networkPort;
    network(again).JoinGame();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return mine(again) != nullptr; }, 300));
  EXPECT_EQ(Peers::peer(again).clientConnection()->player(0)->netId(), character) << "the same character";
  EXPECT_FALSE(Peers::peer(victim).isClient() && Peers::peer(victim).clientConnection()->isConnected)
      << "the connection left behind is closed";
  int withTheUid = 0;
  for (CharacterSystem* c : characters(*host)) withTheUid += c->UserID == mine(again)->UserID;
  EXPECT_EQ(withTheUid, 1);
}

// Names and teams of any length enter the players list cut to a lobby name, and teams nobody
// plays leave it: the list is always written, and a player who leaves is gone from it.
TEST_F(NetworkGame, HugeNamesAndTeamsNeverStopThePlayersList) {
  hostTheLevel();
  World& honest = join("honest");
  World& bad = join("bad");
  PlayerConnector* connector = nullptr;
  ASSERT_TRUE(peers->tickUntil([&] {
    for (PlayerConnector* c : bad.FindObjectsOfType<PlayerConnector>())
      if (c->isLocalPlayer() && c->ConnectID != -1) connector = c;
    return connector != nullptr;
  }));
  const int badId = connector->ConnectID;
  {
    World::Scope scope(bad);
    for (char team : {'x', 'y', 'z'})
      connector->Command<&PlayerConnector::CmdTellServerMyInfo>(0, std::string(16000, 'n'), std::string(16000, team),
                                                                std::string());
  }
  ASSERT_TRUE(peers->tickUntil([&] { return mine(honest) && mine(bad); }, 300));
  const std::string& text = players(*host)->PlayersData;
  EXPECT_LT(text.size(), 1000u);
  EXPECT_EQ(players(*host)->GetPlayerData(badId).Name, std::string(kLobbyNameBytes, 'n'));
  EXPECT_EQ(std::count(text.begin(), text.end(), 'z'), static_cast<long>(2 * kLobbyNameBytes))
      << "the last team, in the player's row and among the teams";
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 0) << "a team nobody plays leaves the list";
  ASSERT_TRUE(peers->tickUntil([&] { return players(honest)->PlayersData == players(*host)->PlayersData; }, 50));
  {
    World::Scope scope(bad);
    network(bad).LeaveMatch();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return players(honest)->GetPlayerData(badId).ID == 0; }, 100))
      << "the leaver's entry goes everywhere";
}

TEST_F(NetworkGame, AKickedClientIsGoneFromTheHostEvenIfItIgnoresTheKick) {
  hostTheLevel();
  World& a = join("a");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(a) != nullptr; }, 300));
  // A client that does not leave when told.
  Peers::peer(a).clientConnection()->UnregisterHandler(GameNetwork::MsgKicked);
  // The host's own connection counts too, so the client is at index 1, the one kicked below.
  ASSERT_EQ(Peers::peer(*host).connections().size(), 2u);
  {
    World::Scope scope(*host);
    network(*host).KickPlayer(*Peers::peer(*host).connections()[1]);
  }
  // Gives the host time to end the connection itself, since the client no longer reacts to the
  // message.
  peers->tick(50);  // one second
  EXPECT_EQ(Peers::peer(*host).connections().size(), 1u);
  // Either outcome will do: the client has stopped or its connection is closed. isClient is
  // checked first, so the connection is used only while there is a client.
  EXPECT_FALSE(Peers::peer(a).isClient() && Peers::peer(a).clientConnection()->isConnected);
}

TEST_F(NetworkGame, RespawnHealsOnlyTheDead) {
  hostTheLevel();
  World& a = join("a");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(a) != nullptr; }, 300));
  CharacterSystem* onHost = nullptr;
  // Matches by NetID to get the host's copy of the client's character, since damage and health are
  // judged on the host.
  for (CharacterSystem* c : characters(*host))
    if (c->NetID == mine(a)->NetID) onHost = c;
  ASSERT_NE(onHost, nullptr);
  {
    World::Scope scope(*host);
    // The blow leaves 70, so the character is hurt but alive, which is the case that must not be
    // healed.
    onHost->ApplyDamage(30, Vec3{0, 0, 1}, -1, 0);
  }
  peers->tick(10);
  {
    World::Scope scope(a);
    // The owning client makes the request; the ticks that follow give it time to reach the host,
    // where the health is then read.
    mine(a)->ReSpawn(-1);
  }
  peers->tick(10);
  EXPECT_EQ(onHost->HP, 70) << "a living character is not healed";
}

}  // namespace
}  // namespace norvo::testing
