#include "world/item_drops.h"

#include <cmath>

#include "items/item_data.h"
#include "platform/engine/object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/replication/network_peer.h"

namespace norvo {

bool DropRolls(float rate, int r) { return static_cast<float>(r) >= (1 - rate) * 99; }

bool RollDrop(World& world, float rate) { return DropRolls(rate, world.random.Range(0, 100)); }

Vec3 AreaPoint(World& world, const Transform& area) {
  const Vec3 scale = area.lossyScale();
  const int halfX = static_cast<int>(std::trunc(scale.x / 2)), halfZ = static_cast<int>(std::trunc(scale.z / 2));
  const int x = world.random.Range(-halfX, halfX);
  const int z = world.random.Range(-halfZ, halfZ);
  return area.position() + Vec3{static_cast<float>(x), 0, static_cast<float>(z)};
}

Vec3 DetectGround(Vec3 position, Vec3 offset) {
  const std::optional<Vec3> ground = Physics::FindGround(position, 1000);
  return ground ? *ground + offset : position;
}

SceneObject* SpawnItemPickup(World& world, const ItemData& item, int numtag, int num, Vec3 at) {
  SceneObject* copy = world.Instantiate(item.object(), at, Quat::identity());
  if (ItemData* dropped = copy->GetComponent<ItemData>()) dropped->SetupDrop(numtag, num);
  world.service<NetworkPeer>().Spawn(copy);
  return copy;
}

bool RunsServer(World& world) { return world.service<NetworkPeer>().isServer(); }

}  // namespace norvo
