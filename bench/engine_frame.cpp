// One frame of 10,000 enabled components (one physics step) against plain loops calling the
// same four hooks on the same components in the same order. The ratio of the two times is
// what the engine's frame costs beyond the calls themselves (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine_common.h"

namespace {

using namespace norvo;
using namespace norvo::bench;

constexpr int kRoots = 2000;
constexpr int kChildrenPerRoot = 4;  // 10,000 objects, one Ticker each

// A level of small trees; the fixed step equals the frame, so every frame has one physics step.
struct Level {
  Level() : world(BenchWorld(data)) {
    world.log().setLevel(LogLevel::Warning);
    world.time.fixedDeltaTime = 0.02f;
    for (int r = 0; r < kRoots; ++r) {
      SceneObject* root = world.CreateObject("Root");
      tickers.push_back(root->AddComponent<Ticker>());
      for (int c = 0; c < kChildrenPerRoot; ++c) {
        SceneObject* child = world.CreateObject("Child");
        child->transform().SetParent(&root->transform(), false);
        tickers.push_back(child->AddComponent<Ticker>());
      }
    }
    world.Tick(0.02f);  // every Start done
  }
  BenchData data;
  World world;
  std::vector<Component*> tickers;  // creation order
};

void BM_EngineFrame(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.world.Tick(0.02f);
  benchmark::DoNotOptimize(static_cast<Ticker*>(level.tickers.back())->Guis);
  state.counters["components"] = static_cast<double>(level.tickers.size());
}

void BM_PlainHookLoops(benchmark::State& state) {
  Level level;
  std::vector<Component*>& all = level.tickers;
  for (auto _ : state) {
    for (Component* c : all) c->FixedUpdate();
    for (Component* c : all) c->Update();
    for (Component* c : all) c->LateUpdate();
    for (Component* c : all) c->OnGUI();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(static_cast<Ticker*>(all.back())->Guis);
  state.counters["components"] = static_cast<double>(all.size());
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainHookLoops)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
