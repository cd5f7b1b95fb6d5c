#include "world/item_spawner.h"

#include "ai/ai_manager.h"
#include "ai/enemy_spawner.h"
#include "core/norvo.h"
#include "core/spawn_copy.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(ItemSpawner, Component) {
  type.fields<&Self::PlayerTag, &Self::SpawnByPlayerEnter, &Self::SpawnJustOnce, &Self::SpawnOnStart,
              &Self::timeSpawn, &Self::Item, &Self::ItemMax, &Self::Offset>()
      .nonNegative<&Self::timeSpawn, &Self::ItemMax>();
}

Vec3 SpawnPoint(World& world, const Transform& area, Vec3 offset, bool onGround) {
  const Vec3 drawn = EnemySpawner::OffsetIn(world.random, area.position(), area.lossyScale());
  if (!onGround) return drawn;
  const std::optional<Vec3> ground = Physics::FindGround(drawn, 1000);
  return ground ? *ground + offset : drawn;
}

int LiveCount(const std::vector<Ref<SceneObject>>& spawned) {
  int live = 0;
  for (const Ref<SceneObject>& thing : spawned)
    if (thing) ++live;
  return live;
}

bool ItemSpawner::PlayerNear() {
  AIManager* ai = Norvo::Of(world()).aiManager.get();
  TargetCollector* players = ai ? ai->FindTargetTag(PlayerTag) : nullptr;
  if (!players) return false;
  const Vec3 here = transform().position();
  const float reach = transform().lossyScale().x;
  for (const Ref<SceneObject>& player : players->Targets)
    if (const SceneObject* p = player.get(); p && Distance(p->transform().position(), here) < reach) return true;
  return false;
}

void ItemSpawner::Update() {
  if (!world().service<NetworkPeer>().isServer()) return;
  if (!*startedOnServer_) {
    *startedOnServer_ = true;
    full = false;
    if (SpawnOnStart) Spawn();
  }
  if (SpawnJustOnce && alreadySpawned) return;
  if (SpawnByPlayerEnter && !PlayerNear()) return;
  const auto now = static_cast<float>(world().time.time);
  if (SpawnJustOnce) {
    alreadySpawned = true;
    const int n = world().random.Range(1, ItemMax + 1);
    for (int i = 0; i < n; ++i) Spawn();
    return;
  }
  ObjectsNumber = LiveCount(itemList);
  if (ObjectsNumber >= ItemMax) {
    full = true;
    return;
  }
  if (full) {
    timeTemp = now;
    full = false;
  }
  if (now > timeTemp + timeSpawn) {
    Spawn();
    timeTemp = now;
  }
}

SceneObject* ItemSpawner::Spawn() {
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  const std::vector<Ref<ItemData>>* choices = !Item.empty() ? &Item : items ? &items->ItemsList : nullptr;
  if (!choices || choices->empty() || !world().service<NetworkPeer>().isServer()) return nullptr;
  const Vec3 point = SpawnPoint(world(), transform(), Offset, true);
  const auto pick = static_cast<size_t>(world().random.Range(0, static_cast<int>(choices->size())));
  ItemData* entry = (*choices)[pick].get();
  if (!entry) return nullptr;
  const int numtag = entry->NumTag, num = entry->Quantity;
  SceneObject* made = SpawnCopy(world(), entry->object(), point, Quat::identity(), [&](SceneObject& copy) {
    if (auto* item = copy.GetComponent<ItemData>()) item->SetupDrop(numtag, num);
  });
  if (made) itemList.emplace_back(made);
  return made;
}

}  // namespace norvo
