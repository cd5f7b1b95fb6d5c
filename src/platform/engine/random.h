#pragma once
// The engine's ordinary random source, one per world and seedable.
#include <cstdint>
#include <random>

#include "platform/math/quaternion.h"

namespace norvo {

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = 5489u) : gen_(seed) {}
  void InitState(uint32_t seed) { gen_.seed(seed); }

  // Integers from min up to but not including max; min when the range is empty.
  int Range(int min, int max);
  // Floats from min to max, both included.
  float Range(float min, float max);
  float value();  // 0..1 inclusive
  Vec2 insideUnitCircle();
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  Quat rotation();

 private:
  std::mt19937 gen_;
};

}  // namespace norvo
