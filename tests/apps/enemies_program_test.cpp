// Enemies in the norvo program, on the default level played at once: a zombie comes out by a
// building and claws the survivor who just stands there, and armed bots fight until one is left.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(EnemiesProgram, AZombieClosesInAndTheStandingSurvivorsHealthFalls) {
  TestData data;
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 30 --scene wastefield --trace hp --prefs " +
                                data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  // Nothing else hurts a fed survivor in half a minute: no bots come to a level played alone.
  EXPECT_NE(r.out.find("hp Survivor 100 "), std::string::npos) << r.out;
  EXPECT_EQ(Count(r.out, "hp Bot "), 0) << r.out;
}

// The level's zombies are kept away (their spawners may hold none), so that the bots meet only
// each other and the survivor, who carries nothing to shoot back with. The bots roam the whole
// level's safe zone and hunt each other once its next circle, of radius 40, is drawn twenty
// seconds in: two fall to shots (a bot's id is -1; the zone's is -10).
TEST(EnemiesProgram, BotsFightEachOtherToTheLast) {
  TestData data;
  const std::filesystem::path copy = data.path("data");
  std::filesystem::copy(std::string(NORVO_SOURCE_DIR) + "/data", copy, std::filesystem::copy_options::recursive);
  const std::filesystem::path level = copy / "scenes/wastefield.json";
  std::stringstream text;
  text << std::ifstream(level).rdbuf();
  std::string s = text.str();
  // The zombie spawners are the level's ones that hold two.
  const std::string zombies = R"("MaxObject": 2)";
  ASSERT_EQ(Count(s, zombies), 2);
  for (size_t at = s.find(zombies); at != std::string::npos; at = s.find(zombies, at + 1))
    s.replace(at, zombies.size(), R"("MaxObject": 0)");
  std::ofstream(level) << s;

  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 120 --scene wastefield --trace hp --bots 3 "
                                "--data " + copy.string() + " --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(Count(r.out, "hp Zombie "), 0) << r.out;
  EXPECT_GT(Count(r.out, "hp Bot "), 10) << "the bots shoot each other:\n" << r.out;
  EXPECT_EQ(Count(r.out, "dead Bot "), 2) << "one of three is left:\n" << r.out;
  EXPECT_EQ(Count(r.out, "dead Bot by -1"), 2) << "shot, not left to the zone:\n" << r.out;
  EXPECT_EQ(Count(r.out, "dead Survivor "), 1) << r.out;
}

}  // namespace
}  // namespace norvo::testing
