// A drawn frame of a shipped level as a single player sees it on arrival: the level loaded (the
// local player's character spawned at the first spawn point, its camera looking on), then each
// iteration one game frame of 1/60 s and its picture drawn by the window front end at 1280x720.
// The practice level (wastefield) is the baseline for the battle map (ashvale). Run under a
// display: xvfb-run -a -s "-screen 0 1280x720x24" bench_level_frame --benchmark_format=json
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "window_common.h"

namespace norvo {
namespace {

const char* const kLevels[] = {"wastefield", "ashvale"};

void BM_LevelFrameDrawn(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  state.SetLabel(level);
  World world(WorldOptions{}.withName("level"));
  world.log().setLevel(LogLevel::Error);
  World::Scope scope(world);
  auto frontend = bench::OpenBenchWindow(world, state);
  if (!frontend) return;
  if (!world.scenes().LoadScene(level)) {
    state.SkipWithError("the level did not load");
    return;
  }
  auto frame = [&] {
    world.Tick(1.0f / 60);
    frontend->pumpEvents(world);
    frontend->present(world);
  };
  for (int i = 0; i < 30; ++i) frame();  // the character spawned and settled
  for (auto _ : state) frame();
}
BENCHMARK(BM_LevelFrameDrawn)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
