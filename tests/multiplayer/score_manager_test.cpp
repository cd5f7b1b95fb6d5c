// Scores: each kill counts into the players list by the rules for bots, the zone, names without
// an entry and deaths by one's own hand, and is shown on every machine, in the kill feed only on
// the killer's.
#include <gtest/gtest.h>

#include "match_world.h"
#include "multiplayer/players_manager.h"
#include "multiplayer/score_manager.h"
#include "platform/engine/reflect.h"
#include "ui/player_hud_canvas.h"

namespace norvo::testing {
namespace {

// What the display is told of kills, as the HUD's badge list and kill feed would hear it.
class Shown : public Component {
 public:
  std::vector<std::string> badges, feeds;
  void PushKillText(std::string killer, std::string victim, std::string type) {
    badges.push_back(killer + " " + type + " " + victim);
  }
  void Kill(std::string victim, std::string killer, int count, std::string /*type*/) {
    feeds.push_back(killer + " " + std::to_string(count) + " " + victim);
  }
  static Shown& On(World& w) { return *Norvo::Of(w).Hud->object().AddComponent<Shown>(); }
};
NORVO_COMPONENT(Shown, Component) { type.methods<&Self::PushKillText, &Self::Kill>(); }

TEST_F(Match, EachKillCountsByItsRulesAndIsShown) {
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && match(*host); }, 150));
  World::Scope scope(*host);
  PlayersManager& list = *match(*host)->playersManager;
  ScoreManager& scores = *match(*host)->scoreManager;
  const int me = mine(*host)->NetID;
  list.UpdatePlayerInfo(13, 0, 0, "Ann", "", "", true);
  list.UpdatePlayerInfo(17, 0, 0, "<color=red>Bo</color>", "", "", true);
  list.AddScore(13, 2, 0);
  Shown& shown = Shown::On(*host);

  struct Case {
    int killer, victim;
    std::string badge;
    bool feed;
    int annScore, annDead, boScore, boDead;
  } cases[] = {
      {13, 17, "Ann(3) Kill Bo", false, 3, 0, 0, 1},
      {-10, 17, "N/A(0) Kill Bo", false, 3, 0, 0, 2},   // the zone
      {-1, 13, "Bot(0) Kill Ann", false, 3, 1, 0, 2},   // a computer player
      {17, 17, "Bo(0) Kill Bo", false, 3, 1, 0, 3},     // by one's own hand: a death, no kill
      {9, 13, "N/A(0) Kill Ann", false, 3, 2, 0, 3},    // an id without an entry
      {me, 17, "Host(1) Kill Bo", true, 3, 2, 0, 4},    // this machine's player: the kill feed too
  };
  for (const Case& c : cases) {
    shown.badges.clear();
    shown.feeds.clear();
    scores.UpdateScore(c.killer, c.victim, 1);
    peers->tick(2);
    EXPECT_EQ(shown.badges, std::vector<std::string>{c.badge}) << c.killer << " " << c.victim;
    EXPECT_EQ(shown.feeds.size(), c.feed ? 1u : 0u) << c.badge;
    EXPECT_EQ(list.GetPlayerData(13).Score, c.annScore) << c.badge;
    EXPECT_EQ(list.GetPlayerData(13).Dead, c.annDead) << c.badge;
    EXPECT_EQ(list.GetPlayerData(17).Score, c.boScore) << c.badge;
    EXPECT_EQ(list.GetPlayerData(17).Dead, c.boDead) << c.badge;
  }
  EXPECT_EQ(shown.feeds, std::vector<std::string>{"Host 1 Bo"});
  EXPECT_EQ(list.GetPlayerData(9).ID, 0) << "no entry made for an unknown id";
}

// A real death on the host: the client's machine learns of it too, and only the killer's
// machine shows it in its feed.
TEST_F(Match, AKillIsShownOnEveryMachineAndInTheKillersFeed) {
  hostTheLevel();
  World& a = join("a");
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && mine(a) && match(a); }, 300));
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
  Shown& onHostShown = Shown::On(*host);
  Shown& onA = Shown::On(a);
  kill(*onHost(a), mine(*host)->NetID);
  ASSERT_TRUE(peers->tickUntil([&] { return !onA.badges.empty() && !onHostShown.badges.empty(); }, 50));
  EXPECT_EQ(onA.badges, std::vector<std::string>{"Host(1) Kill Player a"});
  EXPECT_EQ(onHostShown.badges, onA.badges);
  EXPECT_EQ(onHostShown.feeds, std::vector<std::string>{"Host 1 Player a"});
  EXPECT_TRUE(onA.feeds.empty());
  ASSERT_TRUE(peers->tickUntil([&] { return match(a)->playersManager->GetPlayerData(mine(a)->NetID).Dead == 1; }));
  EXPECT_EQ(match(a)->playersManager->GetPlayerData(mine(*host)->NetID).Score, 1) << "the list reached the client";
}

}  // namespace
}  // namespace norvo::testing
