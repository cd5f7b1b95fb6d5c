// A whole match in the norvo program: a single-player game with seven bots on the practice level
// (small enough for a sanitised build to play to its end within the test's time) counts down, begins the battle, closes the zone, ranks the player when they fall, ends with the
// last one standing and goes back to the menu.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/free_port.h"
#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(MatchProgram, SevenBotsAndThePlayerFightToTheLastOneAndTheGameGoesBackToTheMenu) {
  TestData data;
  ASSERT_TRUE(ChoosePracticeLevel(data.path("p.db")));
  const ProgramRun r = RunNorvo("--headless --single --bots 7 --fixed-dt 0.02 --seconds 240 --port " +
                                std::to_string(FreeLoopbackPort()) + " --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectInOrder(r.out, {"scene wastefield", "The battle begins", "Zone stage 1: radius 40, 2 a second outside",
                        "The match is over: back to the menu", "scene mainmenu"});
  // The player is told once how it ended: a rank among the eight, or the win.
  std::smatch rank;
  const bool fell = std::regex_search(r.out, rank, std::regex(R"(\*\*\* You got kill at rank (\d+))"));
  const bool won = r.out.find("*** You are the last one standing") != std::string::npos;
  EXPECT_NE(fell, won) << r.out;
  if (fell) {
    EXPECT_TRUE(std::stoi(rank[1]) >= 1 && std::stoi(rank[1]) <= 8) << rank[0];
  }
  const bool decided = r.out.find("The last one standing: ") != std::string::npos ||
                       r.out.find("Nobody is left standing") != std::string::npos;
  EXPECT_TRUE(decided) << r.out;
  EXPECT_LT(r.out.find("The battle begins"), r.out.find("*** You")) << "nobody falls before the battle";
}

}  // namespace
}  // namespace norvo::testing
