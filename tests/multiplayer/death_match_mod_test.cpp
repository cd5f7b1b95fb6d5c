// The death-match level and the small pieces around scores: the team choice that replaces the
// automatic spawn and respawn, and the traffic overlay's per-second rates.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "match_world.h"
#include "multiplayer/death_match_mod.h"
#include "multiplayer/network_tracer.h"
#include "multiplayer/player_manager.h"

namespace norvo::testing {
namespace {

TEST_F(Match, ADeathMatchLevelWaitsForATeamAtEveryLifeAndSavesNothing) {
  std::string level = kMatchLevel;
  level.insert(level.rfind("]}"), R"(, {"name": "DeathMatch", "components": [{"type": "DeathMatchMod"}]})");
  data.scene("dm", level);
  hostTheLevel("dm");
  PlayerManager& players = *Norvo::Of(*host).playerManager;
  EXPECT_FALSE(players.SavePlayer);
  EXPECT_FALSE(players.AutoRespawn);
  DeathMatchMod& mod = *host->FindObjectOfType<DeathMatchMod>();
  peers->tick(200);  // four times the connector's own delay
  EXPECT_EQ(mine(*host), nullptr) << "nobody spawns before choosing a team";
  EXPECT_TRUE(mod.ChoosingTeam());
  {
    World::Scope scope(*host);
    mod.JoinTeam(2, 1);
  }
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) != nullptr; }, 100));
  EXPECT_EQ(mine(*host)->Team, 2);
  EXPECT_NEAR(mine(*host)->transform().position().x, -10, 0.1) << "at spawn point 1";
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
  EXPECT_FALSE(mod.ChoosingTeam());
  kill(*mine(*host));
  peers->tick(300);
  EXPECT_FALSE(mine(*host)->IsAlive) << "no automatic respawn";
  EXPECT_TRUE(mod.ChoosingTeam());
  {
    World::Scope scope(*host);
    mod.JoinTeam(1, 0);
  }
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host)->IsAlive; }, 100));
  EXPECT_EQ(mine(*host)->Team, 1);
}

TEST(NetworkTracer, RatesAreTheCountersDifferencesOverEachSecond) {
  NetworkTracer tracer;
  struct Sample {
    uint64_t total, user;
    float now;
    std::string line;
  } samples[] = {
      {1000, 400, 1.0f, "Total byte (1000):1000/sec | User byte (400):400/sec"},
      {1300, 500, 1.5f, "Total byte (1300):1000/sec | User byte (500):400/sec"},  // within the second
      {1500, 600, 2.0f, "Total byte (1500):500/sec | User byte (600):200/sec"},
  };
  for (const Sample& s : samples) EXPECT_EQ(tracer.Line(s.total, s.user, s.now), s.line) << s.now;
}

}  // namespace
}  // namespace norvo::testing
