#pragma once
// A network game in one process: machines that load the menu's scene "lobby" under a user name,
// one of them hosting a level that the others join. A fixture writes its scenes and templates to
// `data`, then calls start() to bring up the host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../platform/replication/net_harness.h"
#include "../support/test_data.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/scene_manager.h"

namespace norvo::testing {

struct HostedGame : ::testing::Test {
  void start() {
    peers = std::make_unique<Peers>(data.dir());
    host = &add("host", "Host");
  }
  World& add(const std::string& name, const std::string& user) {
    World& w = peers->add(name);
    World::Scope scope(w);
    EXPECT_TRUE(w.scenes().LoadScene("lobby"));
    w.Tick(0.02f);
    Norvo::Of(w).gameManager->UserName = user;
    Norvo::Of(w).gameManager->UserID = "uid-" + name;
    return w;
  }
  static GameNetwork& network(World& w) { return *Norvo::Of(w).gameNetwork; }
  // The host begins the game: lobby, countdown, the level.
  void hostTheLevel(const std::string& level = "level") {
    {
      World::Scope scope(*host);
      network(*host).HostGame(level, false);
      network(*host).StartServerGame();
    }
    ASSERT_TRUE(peers->tickUntil([&] { return host->scenes().activeSceneName() == level; }, 100));
  }
  World& join(const std::string& name) {
    World& w = add(name, "Player " + name);
    World::Scope scope(w);
    network(w).networkPort = network(*host).networkPort;
    network(w).JoinGame();
    return w;
  }
  // This machine's own character, once it has one.
  static CharacterSystem* mine(World& w) {
    for (CharacterSystem* c : w.FindObjectsOfType<CharacterSystem>())
      if (c->IsMine) return c;
    return nullptr;
  }

  TestData data;
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
};

}  // namespace norvo::testing
