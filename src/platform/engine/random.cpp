/*
 * Draws numbers, vectors and rotations from one Mersenne twister per source. Draws advance the
 * shared state, so adding or reordering calls changes what later ones return.
 */
#include "platform/engine/random.h"

#include <random>

namespace norvo {

struct RandomSource::Generator {
  std::mt19937 mt;
};

RandomSource::RandomSource(uint32_t seed) : gen_(std::make_unique<Generator>(Generator{std::mt19937(seed)})) {}
RandomSource::~RandomSource() = default;
void RandomSource::InitState(uint32_t seed) { gen_->mt.seed(seed); }

int RandomSource::Range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends, hence max - 1.
  return std::uniform_int_distribution<int>(min, max - 1)(gen_->mt);
}

float RandomSource::Range(float min, float max) {
  if (max < min) std::swap(min, max);
  // The closed interval: scale a 24-bit integer so that both ends can come up.
  uint32_t bits = gen_->mt() >> 8;
  return min + (max - min) * (static_cast<float>(bits) / static_cast<float>((1u << 24) - 1));
}

float RandomSource::value() { return Range(0.0f, 1.0f); }

Vec2 RandomSource::insideUnitCircle() {
  // Points in the corners of the square are drawn again, which keeps the spread even over the
  // circle.
  for (;;) {
    Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vec3 RandomSource::insideUnitSphere() {
  for (;;) {
    Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vec3 RandomSource::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    // Too near the centre a direction is unreliable; 1e-4 is a squared length, so the limit is
    // 0.01.
    if (p.sqrMagnitude() > 1e-4f) return p.normalized();
  }
}

Quat RandomSource::rotation() {
  return Quat::Euler(Range(0.0f, 360.0f), Range(0.0f, 360.0f), Range(0.0f, 360.0f));
}

}  // namespace norvo
