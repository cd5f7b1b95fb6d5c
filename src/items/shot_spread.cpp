#include "items/shot_spread.h"

namespace norvo {

// SplitMix64: fully specified, so every build on every device draws the same numbers.
ShotSpread::ShotSpread(uint8_t seed) : state_(0x9E3779B97F4A7C15ull * (uint64_t{seed} + 1)) {}

int ShotSpread::Range(int low, int high) {
  // An empty range leaves state_ unadvanced, so a spread of 0 returns the direction unchanged.
  if (high <= low) return low;
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Widened to 64 bits first, since high - low can overflow an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low);
  return static_cast<int>(low + static_cast<int64_t>(z % span));
}

Vec3 ShotSpread::NextDirection(Vec3 direction, uint8_t spread) {
  const int s = spread;
  const int x = Range(-s, s);
  const int y = Range(-s, s);
  const int z = Range(-s, s);
  return direction + Vec3{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)} * 0.001f;
}

std::vector<Vec3> ShotSpread::Pellets(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  ShotSpread generator(seed);
  const uint8_t s = seed == 0 ? 0 : spread;
  std::vector<Vec3> out;
  out.reserve(num);
  for (int i = 0; i < num; ++i) out.push_back(generator.NextDirection(direction, s));
  return out;
}

}  // namespace norvo
