// Loading a shipped level headless, as `norvo --scene NAME` does: the scene file read and built,
// the terrain and every collider made, the navigation mesh built over them. The practice level
// (wastefield, 128 m) is the baseline for the battle map (ashvale, a square kilometre); the goal
// for the battle map is at most 2 s.
// - BM_LoadLevel: the level loaded into a fresh game world; tearing the world down is outside it.
// - BM_BuildNavMesh: the loaded level's navigation mesh rebuilt alone (its tiles and polygons are
//   the counters).
// Run: taskset -c 2 bench_level_load --benchmark_format=json
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/navigation/navigation_service.h"

namespace {

using namespace norvo;

const char* const kLevels[] = {"wastefield", "ashvale"};

std::unique_ptr<World> FreshWorld() {
  auto world = std::make_unique<World>(WorldOptions{}.withName("level"));
  world->log().setLevel(LogLevel::Error);
  return world;
}

void BM_LoadLevel(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  state.SetLabel(level);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<World> world = FreshWorld();
    World::Scope scope(*world);
    state.ResumeTiming();
    if (!world->scenes().LoadScene(level)) state.SkipWithError("the level did not load");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
}

void BM_BuildNavMesh(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  state.SetLabel(level);
  std::unique_ptr<World> world = FreshWorld();
  World::Scope scope(*world);
  if (!world->scenes().LoadScene(level)) {
    state.SkipWithError("the level did not load");
    return;
  }
  NavigationService& navigation = world->service<NavigationService>();
  for (auto _ : state)
    if (!navigation.Build()) state.SkipWithError("no navigation mesh");
  state.counters["tiles"] = navigation.mesh()->tileCount();
  state.counters["polygons"] = navigation.mesh()->polygonCount();
}

BENCHMARK(BM_LoadLevel)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildNavMesh)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
