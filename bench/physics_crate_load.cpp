// Loading a level of N crates that touch their neighbours, as a big level's stacks and walls do.
// - BM_LoadTouchingCrates/N: the scene manager loads the file (read, parse, check, build, create
//   every collider and body) and the world runs one frame, in which the bodies join the physics
//   world and take their first step, all inside the time. Unloading is outside it.
// - BM_UnloadTouchingCrates/N: the same level, loaded outside the time; loading an empty scene in
//   its place (every collider and body leaves the physics world) inside it.
// The "crates" counter with kIsIterationInvariantRate reads as crates per second: a figure that
// stays flat from 5k to 100k is a cost linear in the crates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine_common.h"
#include "platform/engine/scene_manager.h"

namespace {

using namespace norvo;
using namespace norvo::bench;

// 1 m crates on a square grid 1 m apart, on a floor: each touches up to four neighbours and the floor.
std::string cratesText(int count) {
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  std::string objects = R"({"name": "Floor", "position": [0, -0.5, 0], "scale": [)" + std::to_string(side + 2) +
                        ", 1, " + std::to_string(side + 2) + R"(], "components": [{"type": "BoxCollider"}]})";
  for (int i = 0; i < count; ++i)
    objects += R"(,
{"template": "templates/crate", "position": [)" + std::to_string(i % side - side / 2) + ", 0.5, " +
               std::to_string(i / side - side / 2) + "]}";
  return "{\"objects\": [\n" + objects + "\n]}\n";
}

struct CrateLevel {
  explicit CrateLevel(int count) : world(BenchWorld(data)) {
    world.log().setLevel(LogLevel::Warning);
    data.write("templates/crate.json", R"({"object": {"name": "Crate", "components": [
      {"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 20}]}})");
    data.write("scenes/crates.json", cratesText(count));
  }
  bool load() {
    if (!world.scenes().LoadScene("crates")) return false;
    world.Tick(0.02f);
    return true;
  }
  BenchData data;
  World world;
};

void BM_LoadTouchingCrates(benchmark::State& state) {
  CrateLevel level(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!level.load()) state.SkipWithError("the level did not load");
    state.PauseTiming();
    level.world.scenes().LoadScene("empty");
    state.ResumeTiming();
  }
  state.counters["crates"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UnloadTouchingCrates(benchmark::State& state) {
  CrateLevel level(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    if (!level.load()) state.SkipWithError("the level did not load");
    state.ResumeTiming();
    level.world.scenes().LoadScene("empty");
  }
  state.counters["crates"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_LoadTouchingCrates)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnloadTouchingCrates)->Arg(5000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
