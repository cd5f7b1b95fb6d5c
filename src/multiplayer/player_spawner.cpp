/*
 * Computes a landing point for a player around a spawner: a random offset within the spawner's
 * scale, then a ray straight down to find the ground. Both steps work from the transform at the
 * time of the call and keep no state.
 */
#include "multiplayer/player_spawner.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_COMPONENT(PlayerSpawner, Component) { type.fields<&Self::Offset>(); }

Vec3 PlayerSpawner::SpawnPoint() {
  const Vec3 scale = transform().localScale();
  auto scatter = [this](float size) {
    // Halving drops the fraction, so offsets are whole units: a scale of 10 gives a range from -5
    // to 5, and a scale below 2 leaves the point at the centre.
    const int half = static_cast<int>(size * 0.5f);
    return static_cast<float>(world().random.Range(-half, half));
  };
  const Vec3 offset{scatter(scale.x), 0, scatter(scale.z)};
  return DetectGround(transform().position() + offset);
}

Vec3 PlayerSpawner::DetectGround(Vec3 position) const {
  // Offset is added only to a ground hit. With nothing within 1000 units below, the position comes
  // back unchanged.
  if (auto hit = Physics::Raycast(position, Vec3{0, -1, 0}, 1000)) return hit->point + Offset;
  return position;
}

}  // namespace norvo
