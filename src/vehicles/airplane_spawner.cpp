#include "vehicles/airplane_spawner.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(AirplaneSpawner, Component) {
  type.fields<&Self::Offset, &Self::FlyDistance, &Self::EjectDistance>()
      .nonNegative<&Self::FlyDistance, &Self::EjectDistance>()
      .methods<&Self::SpawnPoint>();
}

Vec3 AirplaneSpawner::SpawnPoint() {
  const Vec2 c = world().random.insideUnitCircle().normalized();
  const float radius = transform().lossyScale().x;
  return transform().position() + Offset + Vec3{c.x * radius, 0, c.y * radius};
}

}  // namespace norvo
