// The pause menu in the norvo program: Escape stops the game while the player keeps walking
// forward, a second Escape lets it go on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

// The trace prints a line each second of game time: none while the game is paused.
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
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 6 --scene wastefield --trace position --input " +
                                data.path("pause.txt") + " --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  const std::vector<float> z = TracedZ(r.out);
  ASSERT_EQ(z.size(), 4u) << "6 seconds less 2 paused:\n" << r.out;
  EXPECT_NEAR(z[3] - z[1], 10, 0.3) << "two seconds of walking at 5 m/s, the pause between them lost:\n" << r.out;
}

// The shipped script opens the menu and leaves it open: the clock stays where it stopped.
TEST(PauseProgram, TheShippedPauseScriptLeavesTheGameStopped) {
  TestData data;
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 4 --scene wastefield --trace position --input " +
                                std::string(NORVO_DATA_DIR) + "/input/pause-menu.txt --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(TracedZ(r.out).size(), 1u) << "the trace at 0 only:\n" << r.out;
  EXPECT_EQ(r.out.find("Input script"), std::string::npos) << "the script drove the game:\n" << r.out;
}

}  // namespace
}  // namespace norvo::testing
