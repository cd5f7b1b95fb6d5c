#pragma once
// The engine's ordinary random source, one per world and seedable.
#include <cstdint>
#include <memory>

#include "platform/math/quaternion.h"

namespace norvo {

class RandomSource {
 public:
  explicit RandomSource(uint32_t seed = 5489u);
  ~RandomSource();
  void InitState(uint32_t seed);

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
  struct Generator;  // the standard Mersenne twister, kept out of the header
  std::unique_ptr<Generator> gen_;
};

}  // namespace norvo
