// 1,000 nearest-hit ray casts through PhysicsScene against the same casts on a bare Bullet
// world holding the same shapes. The ratio of the two times is the scene's overhead (goal:
// at most 1.25).
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/physics/physics_scene.h"

namespace {

using namespace norvo;
using namespace norvo::physics;

constexpr int kRays = 1000;
// 129 samples make 128 gaps of 2, so the ground is 256 across. Boxes and ray starts are drawn from
// 10 to 246, which keeps them 10 inside its edges.
constexpr int kTerrainSamples = 129;
constexpr float kSpacing = 2;

struct Level {
  HeightField terrain;
  std::vector<Vec3> boxes;  // centres of 2 x 3 x 2 boxes
  std::vector<Vec3> rayFrom, rayDir;
};

// Built on the first call and then shared, so both benchmarks cast the same rays at the same
// shapes. The seed is fixed, so adding or reordering a draw changes everything drawn after it.
const Level& TheLevel() {
  static const Level level = [] {
    Level l;
    l.terrain.samplesX = l.terrain.samplesZ = kTerrainSamples;
    l.terrain.spacingX = l.terrain.spacingZ = kSpacing;
    // Row by row with x fastest: sample (i, j) lands at j * 129 + i. Heights stay within -2 to 2.
    for (int j = 0; j < kTerrainSamples; ++j)
      for (int i = 0; i < kTerrainSamples; ++i)
        l.terrain.heights.push_back(2 * std::sin(i * 0.1f) * std::cos(j * 0.13f));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xz(10, 246), dir(-1, 1);
    for (int i = 0; i < 400; ++i) l.boxes.push_back({xz(rng), 3, xz(rng)});
    for (int i = 0; i < kRays; ++i) {
      // Half come down from the sky (ground and roof hits), half run level through the boxes.
      bool down = i % 2 == 0;
      // A sky ray drifts at most 0.3 sideways per unit of fall, so it meets the ground long before
      // the 200 limit.
      l.rayFrom.push_back({xz(rng), down ? 40.0f : 1.5f, xz(rng)});
      l.rayDir.push_back(down ? Vec3{dir(rng) * 0.3f, -1, dir(rng) * 0.3f}.normalized()
                              : Vec3{dir(rng), 0, dir(rng)}.normalized());
    }
    return l;
  }();
  return level;
}

void BM_PhysicsSceneRaycast(benchmark::State& state) {
  const Level& l = TheLevel();
  PhysicsScene scene;
  ColliderDesc t;
  t.shape = Shape::Terrain(l.terrain);
  scene.CreateCollider(t);
  for (Vec3 c : l.boxes) {
    ColliderDesc d;
    d.shape = Shape::Box({2, 3, 2});
    d.pose.position = c;
    scene.CreateCollider(d);
  }
  // One step before timing, as the bare world also gets.
  scene.Step();
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRays; ++i) hits += scene.Raycast(l.rayFrom[i], l.rayDir[i], 200).has_value();
    // Keeps the compiler from dropping casts whose result is otherwise unused.
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * kRays);
  // Mean hits per pass over the rays. Compare it between the two benchmarks: a clear difference
  // means the worlds don't match and the time ratio says little.
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsSceneRaycast)->Unit(benchmark::kMicrosecond);

void BM_BareBulletRaycast(benchmark::State& state) {
  const Level& l = TheLevel();
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  // Bullet's height field keeps a pointer to these samples and doesn't copy them, so they must
  // outlive the shape.
  std::vector<float> heights = l.terrain.heights;
  float lo = *std::min_element(heights.begin(), heights.end()), hi = *std::max_element(heights.begin(), heights.end());
  btHeightfieldTerrainShape terrain(kTerrainSamples, kTerrainSamples, heights.data(), lo, hi, 1, false);
  terrain.setLocalScaling(btVector3(kSpacing, 1, kSpacing));
  // Bullet takes half extents: this is the 2 x 3 x 2 box, one shape shared by all box objects.
  btBoxShape box(btVector3(1, 1.5f, 1));
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto add = [&](btCollisionShape* shape, const btVector3& at) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  };
  // Bullet centres a height field on its bounds. Moving it by 128 * 2 / 2 = 128 puts sample 0 at x
  // = z = 0, and the (lo + hi) / 2 lift restores the true heights.
  float half = (kTerrainSamples - 1) * kSpacing / 2;
  add(&terrain, btVector3(half, (lo + hi) / 2, half));
  for (Vec3 c : l.boxes) add(&box, btVector3(c.x, c.y, c.z));
  world.stepSimulation(0.02f, 0, 0.02f);
  int hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRays; ++i) {
      btVector3 from(l.rayFrom[i].x, l.rayFrom[i].y, l.rayFrom[i].z);
      // rayTest wants end points, so the unit direction is stretched to the 200 the scene's cast
      // gets as its limit.
      btVector3 to = from + btVector3(l.rayDir[i].x, l.rayDir[i].y, l.rayDir[i].z) * 200;
      // A new callback per ray, since it holds the closest hit so far and would carry it into the
      // next cast.
      btCollisionWorld::ClosestRayResultCallback cb(from, to);
      world.rayTest(from, to, cb);
      hits += cb.hasHit();
    }
    benchmark::DoNotOptimize(hits);
  }
  // The objects are destroyed before the world, being declared after it, so it must let go of them
  // first.
  for (auto& o : objects) world.removeCollisionObject(o.get());
  state.SetItemsProcessed(state.iterations() * kRays);
  state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BareBulletRaycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
