// The shipped driving script end to end: the survivor runs to the car at the west end of the
// road, gets in, drives east along the road, brakes and gets out beside the car.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct Line {
  size_t at;  // where in the output
  float x, y, z;
};

TEST(DriveProgram, TheSurvivorBoardsDrivesAHundredMetresAlongTheRoadAndGetsOut) {
  TestData data;
  ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 24 --scene wastefield --trace position --input " +
                          std::string(NORVO_SOURCE_DIR) + "/data/input/drive-car.txt --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<Line> lines;
  for (size_t at = 0; (at = r.out.find("position ", at)) != std::string::npos; ++at) {
    Line l{at, 0, 0, 0};
    if (std::sscanf(r.out.c_str() + at, "position %f %f %f", &l.x, &l.y, &l.z) == 3) lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 24u) << r.out;
  const size_t in = r.out.find("Found a car netID("), out = r.out.find("Get out this 飞机 ");
  ASSERT_NE(in, std::string::npos) << r.out;
  ASSERT_NE(out, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("callback : Find open seat = 0", in), std::string::npos) << "the driver's seat";

  std::vector<Line> seated;
  for (const Line& l : lines)
    if (l.at > in && l.at < out) seated.push_back(l);
  ASSERT_GE(seated.size(), 10u) << r.out;
  for (const Line& l : seated) EXPECT_NEAR(l.z, 19, 3.5f) << "on the road, x " << l.x;
  EXPECT_GT(seated.back().x - seated.front().x, 100) << "a hundred metres east:\n" << r.out;

  const Line& last = lines.back();
  EXPECT_NEAR(last.y, 0.08f, 0.05f) << "standing on the ground";
  const float beside = std::hypot(last.x - seated.back().x, last.z - seated.back().z);
  EXPECT_GT(beside, 1.2f) << "out of the car";
  EXPECT_LT(beside, 3) << "beside it";
  EXPECT_EQ(r.out.find("Input script"), std::string::npos) << "the script was read:\n" << r.out;
}

}  // namespace
}  // namespace norvo::testing
