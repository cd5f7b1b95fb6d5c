// The on-screen stick drives the same axes as the keys: the same walk made on each ends within
// half a metre of the other (the keys' axis ramps up and dies away over a third of a second; the
// stick's is full at once).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct Position {
  float x = 0, y = 0, z = 0;
};

// The last position the run traced.
Position LastPosition(const std::string& out) {
  Position p;
  const size_t at = out.rfind("position ");
  if (at == std::string::npos || std::sscanf(out.c_str() + at, "position %f %f %f", &p.x, &p.y, &p.z) != 3)
    ADD_FAILURE() << "no position in:\n" << out;
  return p;
}

TEST(TouchWalk, TheStickWalksWhereTheKeysWalk) {
  TestData data;
  const std::string input = std::string(NORVO_SOURCE_DIR) + "/data/input/";
  const std::string common = "--headless --scene wastefield --fixed-dt 0.02 --seconds 5 --trace position ";
  const ProgramRun keys = RunNorvo(common + "--input " + input + "walk-forward-keys.txt --prefs " + data.path("k.db"));
  const ProgramRun touch =
      RunNorvo("--touch " + common + "--input " + input + "walk-forward-touch.txt --prefs " + data.path("t.db"));
  ASSERT_EQ(keys.code, 0) << keys.out;
  ASSERT_EQ(touch.code, 0) << touch.out;
  const Position start = LastPosition(RunNorvo(common + "--prefs " + data.path("s.db")).out);
  const Position k = LastPosition(keys.out), t = LastPosition(touch.out);
  EXPECT_GT(std::hypot(k.x - start.x, k.z - start.z), 5) << "the key walk went somewhere";
  EXPECT_LT(std::hypot(k.x - t.x, k.z - t.z), 0.5) << "keys end at " << k.x << " " << k.z << ", the stick at " << t.x
                                                     << " " << t.z;
  EXPECT_EQ(touch.out.find("no component read"), std::string::npos) << touch.out;
}

}  // namespace
}  // namespace norvo::testing
