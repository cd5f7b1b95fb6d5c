// 100 character capsules moving once per physics step over terrain scattered with boxes,
// the way the motor moves them (velocity times the step, pushed down to keep to the ground).
// seconds_per_capsule is one capsule's move plus its share of the step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "platform/physics/physics_scene.h"

namespace {

using namespace norvo;
using namespace norvo::physics;

constexpr int kCapsules = 100;

void BM_CapsulesPerStep(benchmark::State& state) {
  PhysicsScene scene;
  HeightField f;
  f.samplesX = f.samplesZ = 65;
  f.spacingX = f.spacingZ = 2;
  for (int j = 0; j < 65; ++j)
    for (int i = 0; i < 65; ++i) f.heights.push_back(std::sin(i * 0.2f) * std::cos(j * 0.17f));
  ColliderDesc t;
  t.shape = Shape::Terrain(f);
  scene.CreateCollider(t);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> xz(8, 120), unit(-1, 1);
  for (int i = 0; i < 150; ++i) {
    ColliderDesc d;
    d.shape = Shape::Box({2, 2, 2});
    d.pose.position = {xz(rng), 1, xz(rng)};
    scene.CreateCollider(d);
  }
  std::vector<ColliderId> capsules;
  std::vector<Vec3> velocity;
  for (int i = 0; i < kCapsules; ++i) {
    CharacterSettings s;
    s.position = {xz(rng), 3, xz(rng)};
    s.center = {0, 0.9f, 0};
    s.height = 1.8f;
    s.radius = 0.3f;
    capsules.push_back(scene.CreateCharacter(s));
    velocity.push_back(Vec3{unit(rng), 0, unit(rng)}.normalized() * 4);
  }
  int step = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCapsules; ++i) {
      if ((step + i) % 100 == 0) velocity[i] = Vec3{-velocity[i].z, 0, velocity[i].x};  // turn now and then
      Vec3 h = velocity[i] * kFixedStep;
      scene.MoveCharacter(capsules[i], {h.x, -0.3f, h.z});
    }
    scene.Step();
    ++step;
  }
  state.counters["seconds_per_capsule"] =
      benchmark::Counter(kCapsules, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CapsulesPerStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
