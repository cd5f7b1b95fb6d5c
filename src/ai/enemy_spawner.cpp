#include "ai/enemy_spawner.h"

#include <cmath>
#include <string>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(SubSpawner, Component) {}

NORVO_COMPONENT(EnemySpawner, Component) {
  type.fields<&Self::AutoSpawn, &Self::ObjectSpawn, &Self::SubSpawner, &Self::TimeSpawn, &Self::MaxObject,
              &Self::PlayerTag, &Self::PlayerEnter>()
      .nonNegative<&Self::TimeSpawn, &Self::MaxObject>();
}

namespace {
bool OnServer(World& world) { return world.service<NetworkPeer>().isServer(); }
}  // namespace

// Every machine loads the level with its spawners, so each learns here the templates that the
// server will spawn.
void EnemySpawner::Awake() {
  timetemp = static_cast<float>(world().time.time);
  for (const Ref<SceneObject>& original : ObjectSpawn)
    if (SceneObject* root = original.get()) world().service<NetworkPeer>().RegisterSpawnable(*root);
}

void EnemySpawner::Update() {
  OnActive = false;
  if (!OnServer(world())) return;
  OnActive = !PlayerEnter || PlayerInside();
  if (!OnActive) return;
  const auto now = static_cast<float>(world().time.time);
  if (AutoSpawn && now > timetemp + TimeSpawn) {
    Spawn();
    timetemp = now;
  }
}

bool EnemySpawner::PlayerInside() const {
  const Vec3 here = transform().position();
  const float radius = transform().lossyScale().x;
  for (SceneObject* player : world().FindObjectsWithTag(PlayerTag))
    if (Distance(player->transform().position(), here) < radius) return true;
  return false;
}

int EnemySpawner::ObjectSpawnedCount() const {
  int alive = 0;
  for (const Ref<SceneObject>& enemy : spawnList)
    if (enemy) ++alive;
  return alive;
}

Vec3 EnemySpawner::OffsetIn(RandomSource& random, Vec3 centre, Vec3 scale) {
  const int halfX = static_cast<int>(std::trunc(scale.x * 0.5f));
  const int x = random.Range(-halfX, halfX);
  const int z =
      random.Range(static_cast<int>(std::trunc(-scale.z * 0.5f)), static_cast<int>(std::trunc(scale.z * 0.5f)));
  return centre + Vec3{static_cast<float>(x), 0, static_cast<float>(z)};
}

Vec3 EnemySpawner::DetectGround(Vec3 position) const { return Physics::FindGround(position, 1000).value_or(position); }

bool EnemySpawner::DrawArea(Vec3& centre, Vec3& scale) {
  const Transform* area = &transform();
  if (!SubSpawner.empty()) {
    const auto pick = static_cast<size_t>(world().random.Range(0, static_cast<int>(SubSpawner.size())));
    SceneObject* chosen = SubSpawner[pick].get();
    if (!chosen) {
      world().log().Warning("Enemy spawner " + object().name + ": area " + std::to_string(pick) + " is gone");
      return false;
    }
    area = &chosen->transform();
  }
  centre = area->position();
  scale = area->lossyScale();
  return true;
}

SceneObject* EnemySpawner::Spawn() {
  if (!OnServer(world())) return nullptr;
  if (ObjectSpawn.empty()) {
    world().log().Warning("Enemy spawner " + object().name + " has no enemy templates");
    return nullptr;
  }
  const int count = ObjectSpawnedCount();
  indexSpawn = world().random.Range(0, static_cast<int>(ObjectSpawn.size()));
  SceneObject* original = ObjectSpawn[static_cast<size_t>(indexSpawn)].get();
  if (!original || count >= MaxObject) return nullptr;
  Vec3 centre, scale;
  if (!DrawArea(centre, scale)) return nullptr;
  const Vec3 point = DetectGround(OffsetIn(world().random, centre, scale));
  SceneObject* enemy = world().Instantiate(*original, point, Quat::identity());
  if (!world().service<NetworkPeer>().Spawn(enemy)) {
    world().Destroy(enemy);
    return nullptr;
  }
  spawnList.emplace_back(enemy);
  return enemy;
}

std::vector<SceneObject*> EnemySpawner::Spawn(int number) {
  if (number < 0) {
    world().log().Warning("Enemy spawner " + object().name + " was asked for " + std::to_string(number) + " enemies");
    return {};
  }
  std::vector<SceneObject*> made;
  made.reserve(static_cast<size_t>(number));
  for (int i = 0; i < number; ++i) made.push_back(Spawn());
  return made;
}

}  // namespace norvo
