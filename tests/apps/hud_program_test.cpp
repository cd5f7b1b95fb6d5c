// The Win page's picture is made by a scripted fight on the practice level: the same run, headless,
// still ends with the player as the last one standing.
#include <gtest/gtest.h>

#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(HudProgram, TheWinPicturesFightEndsWithThePlayerStanding) {
  TestData data;
  const ProgramRun r = RunNorvo("--headless --scene wastefield --fixed-dt 0.02 --bots 1 --frames 1150 --input " +
                                std::string(NORVO_SOURCE_DIR) + "/data/input/win-fight.txt --prefs " +
                                data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectInOrder(r.out, {"The battle begins", "The last one standing: ", "*** You are the last one standing"});
  EXPECT_EQ(r.out.find("*** You got kill at rank"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace norvo::testing
