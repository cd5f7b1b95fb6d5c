// The lobby: slots, ready flags, the change to the play scene that replaces every lobby player by
// a game player, and a connection that joins outside the lobby.
#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "net_harness.h"
#include "platform/engine/scene_manager.h"
#include "platform/replication/lobby_manager.h"

namespace norvo::testing {

// Plays a lobby through on three worlds, world 0 being the host. The fixture loads a menu scene
// holding this component into each world; tests start the managers, tick until players exist, send
// ready messages and then look at scenes and player objects. The subclass counts the all-ready
// event and passes it to the base, which leads to the scene change, unless changeScene is off.
// Lobby, game and fallback players have different object names, so a test can tell which template
// was used.
class CountingLobby : public LobbyManager {
 public:
  int allReady = 0;
  bool changeScene = true;
  void OnLobbyServerPlayersReady() override {
    ++allReady;
    if (changeScene) LobbyManager::OnLobbyServerPlayersReady();
  }
};
// The menu scene creates the component by this type name, so it has to be registered. The body is
// empty because the scene sets no fields that this subclass adds.
NORVO_COMPONENT(CountingLobby, LobbyManager) {}

namespace {

struct Lobby : ::testing::Test {
  Lobby() {
    data.write("templates/lobby_player.json",
               R"({"object": {"name": "LobbyPlayer", "components": [{"type": "NetworkIdentity"}, {"type": "LobbyPlayer"}]}})");
    data.write("templates/game_player.json",
               R"({"object": {"name": "GamePlayer", "components": [{"type": "NetworkIdentity"}, {"type": "NetworkTransform"}]}})");
    data.write("templates/outsider.json", R"({"object": {"name": "Outsider", "components": [{"type": "NetworkIdentity"}]}})");
    data.scene("menu", R"({"objects": [{"name": "Network", "components": [{"type": "CountingLobby",
        "lobbyScene": "menu", "playScene": "play", "maxConnections": 3,
        "lobbyPlayerPrefab": {"template": "templates/lobby_player"},
        "gamePlayerPrefab": {"template": "templates/game_player"},
        "playerPrefab": {"template": "templates/outsider"}}]}]})");
    data.scene("play", R"({"objects": [{"name": "Ground"}]})");
    for (const char* name : {"host", "c1", "c2"}) {
      World& w = peers.add(name);
      w.scenes().LoadScene("menu");
      worlds.push_back(&w);
    }
  }
  CountingLobby& lobby(int i) { return *worlds[i]->FindObjectOfType<CountingLobby>(true); }
  NetworkPeer& peer(int i) { return Peers::peer(*worlds[i]); }
  // Null until the connection has its player, and again once a game player without a LobbyPlayer
  // component has replaced it. Tests wait on it before using the result.
  LobbyPlayer* mine(int i) {
    auto* conn = peer(i).clientConnection();
    NetworkIdentity* p = conn ? conn->player(0) : nullptr;
    return p ? p->object().GetComponent<LobbyPlayer>() : nullptr;
  }
  void join(int i) {
    ASSERT_TRUE(lobby(i).StartClient());
    ASSERT_TRUE(peers.tickUntil([&] { return mine(i) != nullptr; }));
  }
  bool everyoneIn(const char* scene, const char* playerName) {
    for (int i = 0; i < 3; ++i) {
      auto* conn = peer(i).clientConnection();
      if (worlds[i]->scenes().activeSceneName() != scene || !conn || !conn->player(0) ||
          conn->player(0)->object().name != playerName)
        return false;
    }
    return true;
  }

  TestData data;
  // Built from data.dir(), so data must stay declared above it.
  Peers peers{data.dir()};
  std::vector<World*> worlds;
};

TEST_F(Lobby, PlayersTakeSlotsAndTheGameStartsWhenEveryoneIsReady) {
  ASSERT_TRUE(lobby(0).StartHost());
  ASSERT_TRUE(peers.tickUntil([&] { return mine(0) != nullptr; }));
  join(1);
  join(2);
  // Slots follow the order of joining, which is fixed because join() waits for one player before
  // the next client starts.
  EXPECT_EQ(mine(0)->slot(), 0);
  EXPECT_EQ(mine(1)->slot(), 1);
  EXPECT_EQ(mine(2)->slot(), 2);

  mine(0)->SendReadyToBeginMessage();
  mine(1)->SendReadyToBeginMessage();
  peers.tick(10);
  // Every machine knows who is ready, the late ones included.
  LobbyPlayer* secondOnThird = CopyOn<LobbyPlayer>(*worlds[2], mine(1)->netId());
  ASSERT_TRUE(secondOnThird);
  EXPECT_TRUE(secondOnThird->readyToBegin());
  EXPECT_EQ(secondOnThird->slot(), 1);
  EXPECT_FALSE(CopyOn<LobbyPlayer>(*worlds[1], mine(2)->netId())->readyToBegin());
  EXPECT_EQ(lobby(0).allReady, 0);
  EXPECT_EQ(worlds[0]->scenes().activeSceneName(), "menu");

  mine(2)->SendReadyToBeginMessage();
  ASSERT_TRUE(peers.tickUntil([&] { return everyoneIn("play", "GamePlayer"); }));
  EXPECT_EQ(lobby(0).allReady, 1);
  // The lobby players are gone everywhere; each machine's game player is its local player.
  for (World* w : worlds) {
    // The argument includes inactive objects, so a lobby player that was merely switched off would
    // fail here.
    EXPECT_FALSE(w->FindObjectOfType<LobbyPlayer>(true));
    EXPECT_TRUE(Peers::peer(*w).clientConnection()->player(0)->isLocalPlayer());
  }
  // One game player per machine; a lobby player still spawned would raise the count.
  EXPECT_EQ(peer(0).spawned().size(), 3u);
}

TEST_F(Lobby, AFullLobbyGivesNoSlotAndTheAllReadyEventCanBeTakenOver) {
  // Set before the host starts. The host's own player and c1 use up both places, so c2 is the one
  // left over.
  lobby(0).maxConnections = 2;
  lobby(0).changeScene = false;
  ASSERT_TRUE(lobby(0).StartHost());
  ASSERT_TRUE(peers.tickUntil([&] { return mine(0) != nullptr; }));
  join(1);
  LogCapture log(worlds[0]->log());
  // Starting succeeds even though no player follows, so the refusal shows only as a missing player
  // after some frames.
  ASSERT_TRUE(lobby(2).StartClient());
  peers.tick(20);
  EXPECT_EQ(mine(2), nullptr);
  mine(0)->SendReadyToBeginMessage();
  mine(1)->SendReadyToBeginMessage();
  peers.tick(10);
  EXPECT_EQ(lobby(0).allReady, 1);
  EXPECT_EQ(worlds[0]->scenes().activeSceneName(), "menu");
}

TEST_F(Lobby, AConnectionJoiningDuringThePlaySceneGetsThePlayerTemplateAtTheOrigin) {
  ASSERT_TRUE(lobby(0).StartHost());
  ASSERT_TRUE(peers.tickUntil([&] { return mine(0) != nullptr; }));
  join(1);
  mine(0)->SendReadyToBeginMessage();
  mine(1)->SendReadyToBeginMessage();
  ASSERT_TRUE(peers.tickUntil([&] { return worlds[1]->scenes().activeSceneName() == "play"; }));
  peers.tick(10);
  // This world is still in the menu scene; joining has to bring it to the play scene as well.
  ASSERT_TRUE(lobby(2).StartClient());
  ASSERT_TRUE(peers.tickUntil([&] {
    auto* conn = peer(2).clientConnection();
    return conn && conn->player(0);
  }));
  NetworkIdentity* p = peer(2).clientConnection()->player(0);
  EXPECT_EQ(p->object().name, "Outsider");
  EXPECT_EQ(worlds[2]->scenes().activeSceneName(), "play");
  EXPECT_EQ(p->transform().position(), Vec3{});
}

}  // namespace
}  // namespace norvo::testing
