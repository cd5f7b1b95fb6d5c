#pragma once
// Component-wise closeness of vectors, with the failing component named by gtest.
#include <gtest/gtest.h>

#include "platform/math/vector.h"

namespace norvo::testing {

inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace norvo::testing
