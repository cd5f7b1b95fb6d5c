#pragma once
// The one generator that turns an attack's seed into its shot directions. Every peer that draws
// from it with the same seed, in the same order, gets the same directions: the third-person
// tracers and the shot rays both draw here, so what is seen is what is hit.
#include <cstdint>

#include "platform/math/vector.h"

namespace norvo {

class ShotSpread {
 public:
  explicit ShotSpread(uint8_t seed);
  // An integer drawn uniformly from [low, high); low when the range is empty.
  int Range(int low, int high);
  // The next shot: direction + (x, y, z) * 0.001, each of x, y, z (drawn in that order) from
  // [-spread, spread).
  Vec3 NextDirection(Vec3 direction, uint8_t spread);

 private:
  uint64_t state_;
};

}  // namespace norvo
