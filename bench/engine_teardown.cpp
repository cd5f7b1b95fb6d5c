// Tearing down 10,000 root objects (a single-mode load of an empty scene unloads them) against
// creating the same 10,000 roots with their component. Teardown does the work of creation
// backwards, so it should cost about as much (goal: at most 1.5).
// The baseline creates through the public API as game code does (CreateObject, then
// AddComponent<T>, whose type is found once and kept), so the creation side pays no registry
// look-up per component that teardown does not pay either.
#include <benchmark/benchmark.h>

#include "engine_common.h"
#include "platform/engine/scene_manager.h"

namespace {

using namespace norvo;
using namespace norvo::bench;

constexpr int kRoots = 10000;

void createRoots(World& world) {
  for (int i = 0; i < kRoots; ++i) world.CreateObject("Root")->AddComponent<Ticker>();
}

void unloadAll(World& world) { world.scenes().LoadScene("empty"); }

struct Level {
  Level() : world(BenchWorld(data)) { unloadAll(world); }
  BenchData data;
  World world;
};

void BM_TeardownRoots(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    state.PauseTiming();
    createRoots(level.world);
    state.ResumeTiming();
    unloadAll(level.world);
  }
  state.counters["roots"] = kRoots;
}

void BM_CreateRoots(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    createRoots(level.world);
    state.PauseTiming();
    unloadAll(level.world);
    state.ResumeTiming();
  }
  state.counters["roots"] = kRoots;
}

BENCHMARK(BM_TeardownRoots)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateRoots)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
