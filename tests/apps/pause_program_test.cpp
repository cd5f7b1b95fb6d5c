// The pause menu in the norvo program: Escape stops the game's clock while the player keeps
// walking forward, a second Escape lets it go on; a run of so many seconds ends also paused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

// The trace prints a line each second of game time: none while the game is paused. The script's
// times are real seconds.
std::vector<float> TracedZ(const std::string& out) {
  std::vector<float> z;
  for (size_t at = 0; (at = out.find("position ", at)) != std::string::npos; ++at) {
    float x, y, zz;
    if (std::sscanf(out.c_str() + at, "position %f %f %f", &x, &y, &zz) == 3) z.push_back(zz);
  }
  return z;
}

TEST(PauseProgram, EscapeStopsTheGameUntilTheSecondEscape) {
  TestData data;
  data.write("pause.txt",
             "0 axis Vertical 1\n1.0 key Escape 1\n1.02 key Escape 0\n3.0 key Escape 1\n3.02 key Escape 0\n");
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 5.8 --scene wastefield --trace position --input " +
                                data.path("pause.txt") + " --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<float> z = TracedZ(r.out);
  ASSERT_EQ(z.size(), 3u) << "seconds 1 to 3 of game time: 5.8 seconds less 2 paused:\n" << r.out;
  EXPECT_NEAR(z[2] - z[1], 5, 0.1) << "walking on after the pause:\n" << r.out;
}

// The shipped script opens the menu and leaves it open: the clock stays where it stopped, and the
// run still ends.
TEST(PauseProgram, TheShippedPauseScriptLeavesTheGameStopped) {
  TestData data;
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 4 --scene wastefield --trace position --input " +
                                std::string(NORVO_DATA_DIR) + "/input/pause-menu.txt --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(TracedZ(r.out).empty()) << "stopped before its first second:\n" << r.out;
  EXPECT_EQ(r.out.find("Input script"), std::string::npos) << "the script drove the game:\n" << r.out;
}

}  // namespace
}  // namespace norvo::testing
