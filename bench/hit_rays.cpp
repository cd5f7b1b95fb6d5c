// The cost of resolving shots on the server.
//
// BM_ShotgunShotFPSRayActive / BM_ShotgunShotBareBullet: one 12-pellet shotgun shot through a
// row of targets, cast by the character's caster, against the same 12 rays (the same directions)
// on a bare Bullet world holding the same shapes, with the same all-hits collection, nearest-first
// sort and walk. Their ratio is the caster's overhead (goal: at most 1.3).
//
// BM_HostShotsPerSecond: a host with 20 survivors in view of the shooter, each shot a 12-pellet
// spread into them that hit boxes pass on to the characters; items per second are shots resolved.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "characters/character_system.h"
#include "engine_common.h"
#include "items/fps_ray_active.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/physics/collider.h"
#include "platform/replication/network_peer.h"

namespace {

using namespace norvo;

constexpr int kTargets = 8;
constexpr float kTargetSpacing = 2;
const Vec3 kBoxSize{1.2f, 1.6f, 0.4f};

// The shotgun's shot: twelve pellets fanned from one seed, each through up to three things.
ShotCast Shotgun(Vec3 origin, Vec3 direction, uint8_t damage) {
  ShotCast shot;
  shot.origin = origin;
  shot.direction = direction;
  shot.num = 12;
  shot.spread = 40;
  shot.seed = 17;
  shot.damage = damage;
  shot.distance = 60;
  shot.penetrate = 3;
  shot.id = 1;
  return shot;
}

Vec3 TargetCentre(int i) { return {0, 1, 3 + kTargetSpacing * static_cast<float>(i)}; }

void BM_ShotgunShotFPSRayActive(benchmark::State& state) {
  bench::BenchData data;
  World world(bench::BenchWorld(data));
  World::Scope scope(world);
  world.scenes().LoadScene("empty");
  auto* caster = world.CreateObject("Shooter")->AddComponent<FPSRayActive>();
  for (int i = 0; i < kTargets; ++i) {
    SceneObject* target = world.CreateObject("Target");
    target->transform().setPosition(TargetCentre(i));
    target->AddComponent<BoxCollider>()->size = kBoxSize;
    target->GetComponent<BoxCollider>()->Refresh();
  }
  world.Tick(0.02f);
  const ShotCast shot = Shotgun({0, 1, 0}, {0, 0, 1}, 10);
  int hits = 0;
  for (auto _ : state) {
    hits += caster->ShootRay(shot);
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotgunShotFPSRayActive)->Unit(benchmark::kMicrosecond);

void BM_ShotgunShotBareBullet(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btCollisionWorld world(&dispatcher, &broadphase, &config);
  btBoxShape box(btVector3(kBoxSize.x / 2, kBoxSize.y / 2, kBoxSize.z / 2));
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  for (int i = 0; i < kTargets; ++i) {
    const Vec3 c = TargetCentre(i);
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(&box);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  }
  world.updateAabbs();
  const ShotCast shot = Shotgun({0, 1, 0}, {0, 0, 1}, 10);
  struct Hit {
    const btCollisionObject* object;
    float fraction;
  };
  std::vector<Hit> hits;
  int told = 0;
  for (auto _ : state) {
    for (Vec3 pellet : FPSRayActive::PelletDirections(shot.direction, shot.num, shot.spread, shot.seed)) {
      const btVector3 from(shot.origin.x, shot.origin.y, shot.origin.z);
      const btVector3 to = from + btVector3(pellet.x, pellet.y, pellet.z).normalized() * shot.distance;
      btCollisionWorld::AllHitsRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      hits.clear();
      for (int i = 0; i < cb.m_collisionObjects.size(); ++i) hits.push_back({cb.m_collisionObjects[i], cb.m_hitFractions[i]});
      std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.fraction < b.fraction; });
      int counted = 0;
      for (const Hit& h : hits) {
        benchmark::DoNotOptimize(h.object);
        ++told;
        if (++counted >= shot.penetrate) break;
      }
    }
    benchmark::DoNotOptimize(told);
  }
  for (auto& o : objects) world.removeCollisionObject(o.get());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShotgunShotBareBullet)->Unit(benchmark::kMicrosecond);

void BM_HostShotsPerSecond(benchmark::State& state) {
  World world(WorldOptions{}.withData(NORVO_DATA_DIR));
  World::Scope scope(world);
  SceneObject* ground = world.CreateObject("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
  ground->GetComponent<BoxCollider>()->Refresh();
  NetworkPeer& peer = world.service<NetworkPeer>();
  TransportSettings loopbackOnly;
  loopbackOnly.address = "127.0.0.1";
  loopbackOnly.port = 0;
  peer.RegisterSpawnable("templates/characters/survivor");
  if (!peer.StartHost(loopbackOnly)) {
    state.SkipWithError("no host");
    return;
  }
  SceneObject* survivor = world.templates().Load("templates/characters/survivor");
  CharacterSystem* shooter = nullptr;
  // The shooter, and 20 characters in two staggered rows 6 and 8 metres ahead of it.
  for (int i = -1; i < 20; ++i) {
    const Vec3 at = i < 0 ? Vec3{0, 0.05f, 0} : Vec3{-4.5f + 0.9f * static_cast<float>(i % 10) + 0.45f * (i / 10), 0.05f,
                                                  6 + 2.0f * static_cast<float>(i / 10)};
    SceneObject* copy = world.Instantiate(*survivor, at, Quat::identity());
    peer.Spawn(copy);
    if (i < 0) shooter = copy->GetComponent<CharacterSystem>();
  }
  for (int i = 0; i < 10; ++i) world.Tick(0.02f);
  HitCaster* caster = shooter->rayActive.get();
  const Vec3 eye = shooter->transform().position() + Vec3{0, 1.6f, 0};
  int shots = 0, hits = 0;
  for (auto _ : state) {
    // Sweeping across the rows; no damage, so that nobody dies and every shot costs the same.
    const Vec3 aim = Vec3{-4.5f + 9.0f * static_cast<float>(shots % 10) / 9, 1.2f, 6} - eye;
    hits += caster->ShootRay(Shotgun(eye, aim.normalized(), 0));
    ++shots;
  }
  benchmark::DoNotOptimize(hits);
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(std::max(shots, 1));
  peer.StopHost();
}
BENCHMARK(BM_HostShotsPerSecond)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
