// Headless single player, as `norvo --single` starts it without a window: the boot scene, the
// menu's single-player start, then the player walking in circles (scripted input, as --input
// plays it) among the level's animals and pick-ups. Each iteration is one frame of 1/60 s of
// game time; the counter is game time over wall time (how many times faster than real time the
// game runs on one core; pin it with taskset). /0 is the default level (the menu's own start,
// the battle map), /1 the practice level the menu's start is pointed at instead.
// Run: taskset -c 2 bench_single_player --benchmark_format=json
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "game_common.h"
#include "platform/input/input_service.h"
#include "ui/main_menu_manager.h"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

using bench::kDt;

StartRequest Single() {
  StartRequest r;
  r.type = NorvoGameType::Single;
  return r;
}

// "" keeps the menu's level.
const char* const kLevels[] = {"", "wastefield"};

struct Player : bench::StartedGame {
  explicit Player(std::string level) : StartedGame("single", Single()), level_(std::move(level)) {}
  void frame() {
    world.Tick(kDt);
    if (!level_.empty())
      for (MainMenuManager* menu : world.FindObjectsOfType<MainMenuManager>()) {
        menu->SceneStart = level_;
        level_.clear();
      }
    start.afterFrame(world);
  }

 private:
  std::string level_;
};

void BM_SinglePlayerFrame(benchmark::State& state) {
  const std::string level = kLevels[state.range(0)];
  state.SetLabel(level.empty() ? "default level" : level);
  Player player(level);
  int frames = 0;
  while (!player.standing() && frames++ < 6000) player.frame();
  if (!player.standing()) {
    state.SkipWithError("the player's character never stood on the level");
    return;
  }
  player.world.service<InputService>().PlayScript("0 axis Vertical 1\n0 axis Mouse X 0.15\n", "walk");
  for (int i = 0; i < 60; ++i) player.frame();
  double wall = 0;
  int timed = 0;
  for (auto _ : state) {
    const auto began = Clock::now();
    player.frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    state.SetIterationTime(seconds);
    wall += seconds;
    ++timed;
  }
  state.counters["game_time_per_wall_time"] = timed * static_cast<double>(kDt) / wall;
}
BENCHMARK(BM_SinglePlayerFrame)->DenseRange(0, 1)->UseManualTime()->Iterations(7200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
