// The math conventions against hand-computed values: +Y up, +Z forward, +X right, degrees,
// Euler (pitch, yaw, roll) applied roll, then pitch, then yaw.
#include <gtest/gtest.h>

#include "../../support/expect_vector.h"

#include "platform/math/color.h"
#include "platform/math/matrix.h"

namespace norvo {
namespace {

using testing::ExpectNear;

TEST(Math, RotationDirections) {
  ExpectNear(Quat::Euler(0, 90, 0) * Vec3::forward(), Vec3::right());  // yaw turns forward to the right
  ExpectNear(Quat::Euler(90, 0, 0) * Vec3::forward(), Vec3::down());   // pitch looks down
  ExpectNear(Quat::Euler(0, 0, 90) * Vec3::right(), Vec3::up());       // roll lifts the right side
  ExpectNear(Cross(Vec3::up(), Vec3::forward()), Vec3::right());
  // Roll first, then pitch, then yaw.
  Quat q = Quat::Euler(30, 60, 45);
  Quat manual = Quat::AngleAxis(60, Vec3::up()) * Quat::AngleAxis(30, Vec3::right()) * Quat::AngleAxis(45, Vec3::forward());
  ExpectNear(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

TEST(Math, EulerAnglesRoundTrip) {
  struct Case {
    Vec3 euler, expected;
  };
  for (const Case& c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, 0, 0}, {350, 0, 0}},
                        Case{{0, 270, 0}, {0, 270, 0}}, Case{{45, 135, 300}, {45, 135, 300}}}) {
    ExpectNear(Quat::Euler(c.euler).eulerAngles(), c.expected, 1e-2f);
  }
  // Straight down: yaw survives, roll folds into it.
  Vec3 e = Quat::Euler(90, 30, 0).eulerAngles();
  EXPECT_NEAR(e.x, 90, 1e-2);
  EXPECT_NEAR(e.y, 30, 1e-2);
}

TEST(Math, LookRotationKeepsUpUp) {
  Quat q = Quat::LookRotation({1, 0, 1});
  ExpectNear(q * Vec3::forward(), Vec3(1, 0, 1).normalized());
  ExpectNear(q * Vec3::up(), Vec3::up());
  EXPECT_NEAR(q.eulerAngles().y, 45, 1e-3);
  ExpectNear(Quat::LookRotation(Vec3::up()) * Vec3::forward(), Vec3::up());  // degenerate up
  EXPECT_EQ(Quat::LookRotation(Vec3::zero()), Quat::identity());
  ExpectNear(Quat::FromToRotation(Vec3::right(), Vec3::forward()) * Vec3::right(), Vec3::forward());
}

TEST(Math, Interpolation) {
  Quat a = Quat::identity(), b = Quat::Euler(0, 90, 0);
  EXPECT_NEAR(Slerp(a, b, 0.5f).eulerAngles().y, 45, 1e-3);
  EXPECT_NEAR(Angle(a, b), 90, 1e-3);
  EXPECT_NEAR(RotateTowards(a, b, 30).eulerAngles().y, 30, 1e-3);
  ExpectNear(Slerp(Vec3(2, 0, 0), Vec3(0, 0, 4), 0.5f), Vec3(std::sqrt(4.5f), 0, std::sqrt(4.5f)));
  EXPECT_FLOAT_EQ(mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(mathf::Repeat(-1, 360), 359);
  EXPECT_FLOAT_EQ(mathf::InverseLerp(2, 4, 3), 0.5f);
  EXPECT_FLOAT_EQ(mathf::Clamp01(1.5f), 1);
  EXPECT_FLOAT_EQ(Angle(Vec3::up(), Vec3::right()), 90);
  ExpectNear(ProjectOnPlane({1, 1, 0}, Vec3::up()), {1, 0, 0});
}

TEST(Math, MatricesTransformAndInvert) {
  Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2});
  ExpectNear(m.MultiplyPoint3x4(Vec3::forward()), {3, 2, 3});
  ExpectNear(m.inverse().MultiplyPoint3x4({3, 2, 3}), Vec3::forward());
  Mat4 singular = Mat4::Scale({0, 1, 1});
  EXPECT_EQ(singular.inverse().m[0], 0.0f);
  // Points in front of a camera looking along +Z land inside the depth range.
  Vec3 ndc = Mat4::Perspective(60, 1, 0.3f, 1000).MultiplyPoint({0, 0, 10});
  EXPECT_GT(ndc.z, -1);
  EXPECT_LT(ndc.z, 1);
}

TEST(Math, ColoursParse) {
  EXPECT_EQ(Color::Parse("#F0C200FF")->rgba8(), 0xF0C200FFu);
  EXPECT_EQ(Color::Parse("ff0000")->rgba8(), 0xFF0000FFu);
  EXPECT_EQ(Color::Parse("Yellow"), Color::yellow());
  EXPECT_FALSE(Color::Parse("#12345"));
  EXPECT_FALSE(Color::Parse("#GG0000"));
}

}  // namespace
}  // namespace norvo
