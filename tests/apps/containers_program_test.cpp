// The default level's storage box in the norvo program: the shipped script opens the box beside
// the start, takes what is in it, eats the cooked meat and crafts a bandage from the cloth.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(ContainersProgram, TheSurvivorTakesFromTheBoxEatsAndCrafts) {
  TestData data;
  const std::string prefs = data.path("p.db");
  const std::string common = "--headless --fixed-dt 0.02 --scene wastefield --prefs " + prefs;
  ASSERT_EQ(RunNorvo(common + " --seconds 1").code, 0) << "the first run leaves a record";
  ASSERT_TRUE(SetSavedFood(prefs, 30)) << "hungry enough that the meat's 60 show whole";
  const ProgramRun r = RunNorvo(common + " --seconds 6 --trace needs --input " + std::string(NORVO_SOURCE_DIR) +
                                "/data/input/box-craft-eat.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("Stock Storage box: NV24,NV22,|2,1,|"), std::string::npos) << "opened:\n" << r.out;
  EXPECT_EQ(Count(r.out, "Remove Storage box index 0"), 2) << "both stacks taken:\n" << r.out;
  EXPECT_NE(r.out.find("Use item"), std::string::npos) << r.out;
  int before = 0, after = 0;
  ASSERT_TRUE(LastFoodChange(r.out, before, after)) << r.out;
  EXPECT_LE(before, 30);
  EXPECT_EQ(after, before + 60) << r.out;
  EXPECT_EQ(Count(r.out, "craft complete"), 1) << r.out;
  EXPECT_EQ(r.out.find("Refused"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace norvo::testing
