#include "core/spawn_copy.h"

#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

SceneObject* SpawnCopy(World& world, SceneObject& original, Vec3 position, Quat rotation,
                       const std::function<void(SceneObject&)>& prepare) {
  NetworkPeer& peer = world.service<NetworkPeer>();
  if (!peer.isServer()) return nullptr;
  SceneObject* copy = world.Instantiate(original, position, rotation);
  if (prepare) prepare(*copy);
  if (peer.Spawn(copy)) return copy;
  world.Destroy(copy);
  return nullptr;
}

}  // namespace norvo
