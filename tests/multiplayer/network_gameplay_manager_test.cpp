// The match: the zone's arithmetic, its schedule on the host, the damage outside the ring, the
// planes it asks for, and with a host and two clients in one process the same zone everywhere,
// one rank for each death, one winner, and a late joiner who sees the ring as it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "match_world.h"

namespace norvo::testing {
namespace {

TEST(ZoneArithmetic, ClosingProgressAndTheRing) {
  struct Case {
    double now, escapeStart;
    float escapeTime, progress;
  } cases[] = {
      {100, 100, 20, 0},    // the closing begins
      {110, 100, 20, 0.5},  // ten seconds into twenty
      {120, 100, 20, 1},    // closed
      {130, 100, 20, 1},    // never past the new circle
      {90, 100, 20, 0},     // nor back beyond the old one
      {100, 100, 0, 1},     // no escape time: closed at once
      {100, 100, -5, 1},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ClosingProgress(c.now, c.escapeStart, c.escapeTime), c.progress)
        << c.now << " " << c.escapeStart << " " << c.escapeTime;

  struct Spot {
    Vec3 position;
    bool outside;
  } spots[] = {
      {{10, 0, 0}, false},     // exactly on a ring 20 across
      {{10.01f, 0, 0}, true},
      {{6, 0, 8}, false},      // 10 away, across the diagonal
      {{0, 80, 9}, false},     // high on a hill over the safe area
      {{-11, -3, 0}, true},
  };
  for (const Spot& s : spots)
    EXPECT_EQ(OutsideRing(s.position, Vec3{}, 20), s.outside) << s.position.x << " " << s.position.y << " " << s.position.z;
}

TEST_F(Match, TheScheduleRunsFromTheCountdownToARingThatKeepsHurting) {
  struct Plane {
    bool drop;
    Vec3 to;
  };
  std::vector<Plane> planes;
  int seated = 0;
  MatchPlanes& slot = host->service<MatchPlanes>();
  slot.spawn = [&](SceneObject& templ, bool drop, Vec3 to) {
    planes.push_back({drop, to});
    return host->Instantiate(templ, Vec3{}, Quat::identity());
  };
  slot.seat = [&](SceneObject&, SceneObject&) { ++seated; };
  LogCapture log(host->log());
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && match(*host); }, 150));
  NetworkGameplayManager& m = *match(*host);
  CharacterSystem& outside = post(Vec3{300, 0, 0});

  // No plane and no damage before the countdown ends.
  ASSERT_TRUE(peers->tickUntil([&] { return m.IsBattleStart; }, 400));
  EXPECT_NEAR(now(), 3, 0.1) << "the plane comes with the countdown's end";
  EXPECT_TRUE(Norvo::Of(*host).gameManager->IsBattleStart);
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_FALSE(planes[0].drop);
  EXPECT_EQ(log.count("Spawn plane"), 1);
  EXPECT_EQ(seated, 2) << "both players board the plane";
  EXPECT_EQ(m.PlayersAliveMax, 2);

  // Stage 0 shows no zone and hurts nobody, wherever they stand.
  tickFor(0.9);
  EXPECT_EQ(m.currentArea, 0);
  EXPECT_EQ(outside.HP, 100);
  ASSERT_TRUE(peers->tickUntil([&] { return m.currentArea == 1; }, 100));
  const double stage1 = now();
  peers->tick();
  const Vec3 centre = m.CentreArea;
  EXPECT_LE(std::hypot(centre.x - 5, centre.z - 5), 50.01f) << "the new safe area lies inside the old";
  const SafeZone* roamed = SafeZone::Of(*host);
  ASSERT_NE(roamed, nullptr);
  EXPECT_EQ(roamed->SafeCentre(), centre) << "the bots roam the new safe area as soon as it is shown";
  EXPECT_FLOAT_EQ(roamed->SafeRadius(), 50);
  EXPECT_TRUE(m.lastDeadArea && m.lastDeadArea->activeSelf());
  EXPECT_FLOAT_EQ(m.lastDeadArea->transform().localScale().x, 200) << "the ring stands on the old safe area";

  // The ring waits 30 seconds, is half closed 10 seconds into the closing and closed after 20.
  tickFor(10);
  EXPECT_NEAR(outside.HP, 100 - 5 * 10, 5) << "outside the ring, 5 a second";
  tickFor(19.5);
  EXPECT_FLOAT_EQ(m.LerpValue, 0);
  const double closing = [&] {
    peers->tickUntil([&] { return m.LerpValue > 0; });
    return now() - 0.02;
  }();
  EXPECT_NEAR(closing - stage1, 30, 0.05);
  tickFor(10 - (now() - closing));
  EXPECT_NEAR(m.LerpValue, 0.5, 0.002);
  EXPECT_NEAR(m.lastDeadArea->transform().localScale().x, 150, 0.5) << "halfway from 200 across to 100";

  // The last stage: a supply plane to its centre as it begins, then its ring stays and hurts.
  ASSERT_TRUE(peers->tickUntil([&] { return m.currentArea == 2; }, 800));
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_TRUE(planes[1].drop);
  EXPECT_EQ(planes[1].to, m.CentreArea);
  ASSERT_TRUE(peers->tickUntil([&] { return m.zoneSettled(); }, 300));
  tickFor(1);
  EXPECT_FLOAT_EQ(m.LerpValue, 1);
  const Vec3 last = m.CentreArea;
  EXPECT_EQ(m.lastDeadArea->transform().position(), last);
  EXPECT_FLOAT_EQ(m.lastDeadArea->transform().localScale().x, 10);
  CharacterSystem& inside = post(last + Vec3{4.9f, 0, 0});
  CharacterSystem& onHill = post(last + Vec3{0, 40, 4.9f});
  CharacterSystem& beyond = post(last + Vec3{5.5f, 0, 0});
  tickFor(3.1);
  EXPECT_EQ(inside.HP, 100);
  EXPECT_EQ(onHill.HP, 100) << "height is no distance from the ring";
  EXPECT_LE(beyond.HP, 100 - 2 * 20) << "the final ring keeps hurting";
  EXPECT_EQ(beyond.LastHitByID, -10) << "the zone hurts as no player";
}

TEST_F(Match, HostAndTwoClientsShareTheZoneRankEachDeathAndHaveOneWinner) {
  hostTheLevel();
  World& a = join("a");
  World& b = join("b");
  LogCapture logA(a.log()), logB(b.log()), logHost(host->log());
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && mine(a) && mine(b) && match(a) && match(b); }, 300));
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->currentArea == 1; }, 400));
  tickFor(40);  // into the closing of stage 1
  peers->tick(3);
  for (World* w : {&a, &b}) {
    NetworkGameplayManager& m = *match(*w);
    EXPECT_EQ(m.CentreArea, match(*host)->CentreArea) << w->name();
    EXPECT_FLOAT_EQ(m.Radius, match(*host)->Radius) << w->name();
    EXPECT_NEAR(m.LerpValue, match(*host)->LerpValue, 0.01) << w->name();
    ASSERT_TRUE(m.lastDeadArea);
    // A frame behind the host at most, while the ring moves.
    EXPECT_NEAR(Distance(m.lastDeadArea->transform().position(), match(*host)->lastDeadArea->transform().position()),
                0, 0.2) << w->name();
  }
  EXPECT_EQ(match(*host)->PlayersAliveMax, 3);

  // A late joiner draws the ring where it stands now.
  World& late = join("late");
  ASSERT_TRUE(peers->tickUntil([&] { return match(late) && match(late)->lastDeadArea; }, 300));
  peers->tick(3);
  EXPECT_EQ(match(late)->currentArea, 1);
  EXPECT_EQ(match(late)->positionTmp, match(*host)->positionTmp);
  EXPECT_EQ(match(late)->scaleTmp, match(*host)->scaleTmp);
  EXPECT_NEAR(Distance(match(late)->lastDeadArea->transform().position(),
                       match(*host)->lastDeadArea->transform().position()), 0, 0.2);
  ASSERT_TRUE(peers->tickUntil([&] { return mine(late) != nullptr; }, 300));
  kill(*onHost(late));
  peers->tick(5);
  EXPECT_EQ(match(late)->EndgameRanked, 4) << "three others stand";

  kill(*onHost(a), mine(b)->NetID);
  peers->tick(5);
  kill(*onHost(*host));
  peers->tick(5);
  ASSERT_TRUE(peers->tickUntil([&] { return match(b)->EndgameRanked != 0; }));
  EXPECT_EQ(match(a)->EndgameRanked, 3);
  EXPECT_EQ(match(*host)->EndgameRanked, 2);
  EXPECT_EQ(match(b)->EndgameRanked, 1);
  EXPECT_EQ(logA.count("*** You got kill at rank 3"), 1);
  EXPECT_EQ(logB.count("*** You are the last one standing"), 1);
  EXPECT_TRUE(match(*host)->IsBattleEnded);
  EXPECT_EQ(logHost.count("The last one standing: Player b"), 1);
  for (World* w : {host, &a, &b, &late}) EXPECT_LE(match(*w)->EndgameRanked, match(*w)->PlayersAliveMax) << w->name();
  peers->tick(60);
  EXPECT_EQ(logB.count("*** You are the last one standing"), 1) << "the winner is told once";
}

// Computer players count: a bot left standing wins for nobody, and two who fall in one frame
// leave no winner either.
TEST_F(Match, BotsTakeRanksAndTheLastTwoFallingTogetherLeaveNoWinner) {
  LogCapture log(host->log());
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && match(*host); }, 150));
  CharacterSystem& bot1 = post(Vec3{20, 0, 0});
  CharacterSystem& bot2 = post(Vec3{-20, 0, 0});
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
  peers->tick(2);
  EXPECT_EQ(match(*host)->PlayersAliveMax, 3);
  kill(*mine(*host));
  peers->tick(3);
  EXPECT_EQ(match(*host)->EndgameRanked, 3) << "two bots still stand";
  kill(bot1);
  kill(bot2);
  peers->tick(3);
  EXPECT_TRUE(match(*host)->IsBattleEnded);
  EXPECT_EQ(log.count("Nobody is left standing"), 1);
  EXPECT_EQ(log.count("*** You are the last one standing"), 0);

  // The game manager lives on; the next match must count down again.
  host->Destroy(&match(*host)->object());
  peers->tick();
  EXPECT_FALSE(Norvo::Of(*host).gameManager->IsBattleStart);
  EXPECT_FALSE(Norvo::Of(*host).NetworkGameplay);
}

// A player whose HP was gone a frame before its death is heard: the count has already made the bot
// the last one standing, and the player's fall still gets its rank.
TEST_F(Match, ADeathHeardAfterTheDecisionStillGetsItsRank) {
  LogCapture log(host->log());
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && match(*host); }, 150));
  post(Vec3{20, 0, 0});
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
  peers->tick(2);
  CharacterSystem& me = *mine(*host);
  me.IsAlive = false;
  peers->tick(2);
  ASSERT_EQ(log.count("The last one standing: Post"), 1);
  {
    World::Scope scope(*host);
    match(*host)->PlayerKilled(me.connectionToClient());
  }
  peers->tick(3);
  EXPECT_EQ(match(*host)->EndgameRanked, 2);
  EXPECT_EQ(log.count("*** You got kill at rank 2"), 1);
}

// The game's bot count comes to the battle as bots that count as players; a negative count is none.
struct BotCount : Match, ::testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(BotCount, TheGamesBotsJoinTheBattle) {
  const auto [asked, made] = GetParam();
  Norvo::Of(*host).gameManager->BotNumber = asked;
  hostTheLevel();
  ASSERT_TRUE(peers->tickUntil([&] { return match(*host) && match(*host)->IsBattleStart; }, 400));
  EXPECT_EQ(host->FindObjectsOfType<CharacterSystem>().size(), static_cast<size_t>(1 + made));
  EXPECT_EQ(match(*host)->PlayersAliveMax, 1 + made);
}
INSTANTIATE_TEST_SUITE_P(Counts, BotCount, ::testing::Values(std::pair{-3, 0}, std::pair{0, 0}, std::pair{2, 2}));

}  // namespace
}  // namespace norvo::testing
