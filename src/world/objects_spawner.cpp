#include "world/objects_spawner.h"

#include "core/spawn_copy.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"
#include "world/item_spawner.h"

namespace norvo {

NORVO_COMPONENT(ObjectsSpawner, Component) {
  type.fields<&Self::SpawnOnStart, &Self::timeSpawn, &Self::Obj, &Self::ObjMax, &Self::Offset, &Self::PlaceOnGround>()
      .nonNegative<&Self::timeSpawn, &Self::ObjMax>();
}

// Every machine loads the level with its spawners, so each learns here what the server spawns.
void ObjectsSpawner::Awake() {
  for (const Ref<SceneObject>& original : Obj)
    if (SceneObject* root = original.get()) world().service<NetworkPeer>().RegisterSpawnable(*root);
}

void ObjectsSpawner::Update() {
  if (!world().service<NetworkPeer>().isServer()) return;
  if (!*startedOnServer_) {
    *startedOnServer_ = true;
    if (SpawnOnStart) Spawn();
  }
  if (world().time.time > timeTemp + timeSpawn) Spawn();
}

SceneObject* ObjectsSpawner::Spawn() {
  if (!world().service<NetworkPeer>().isServer()) return nullptr;
  timeTemp = static_cast<float>(world().time.time);
  ObjectsNumber = LiveCount(itemList);
  if (ObjectsNumber >= ObjMax || Obj.empty()) return nullptr;
  SceneObject* original = Obj[static_cast<size_t>(world().random.Range(0, static_cast<int>(Obj.size())))].get();
  if (!original) return nullptr;
  SceneObject* made = SpawnCopy(world(), *original, SpawnPoint(world(), transform(), Offset, PlaceOnGround),
                                Quat::identity());
  if (made) itemList.emplace_back(made);
  return made;
}

}  // namespace norvo
