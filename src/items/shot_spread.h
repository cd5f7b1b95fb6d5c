#pragma once
// The one generator that turns an attack's seed into its shot directions. Every peer that draws
// from it with the same seed, in the same order, gets the same directions: the shooter's own
// tracers, everyone else's tracers and the shot rays all draw here, so what is seen is what is hit.
#include <cstdint>
#include <vector>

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

  // The `num` pellets of one attack. Seed 0 aims every pellet exactly.
  static std::vector<Vec3> Pellets(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed);

 private:
  uint64_t state_;
};

}  // namespace norvo
