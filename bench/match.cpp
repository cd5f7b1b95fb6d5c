// Whole matches on the default level, played headless as `norvo --single --bots N` plays them:
// the boot scene, the menu's single-player start, the countdown, the battle, the zone's stages,
// the last one standing and the way back to the menu. One iteration is one whole match, frame
// after frame of 1/60 s of game time, up to ten minutes of it.
// - BM_WholeMatch/N: the player and N bots (N = 23: 24 characters; N = 99: 100).
// Counters: the match's game seconds, game time over wall time (how many times faster than real
// time a whole match runs on one core; pin it with taskset), the characters at the start, the
// busiest frame's wall time in milliseconds, and whether the match was decided.
// Run: taskset -c 2 bench_match --benchmark_format=json
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "core/norvo.h"
#include "game_common.h"
#include "multiplayer/network_gameplay_manager.h"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

using bench::kDt;

StartRequest SingleWithBots(int bots) {
  StartRequest r;
  r.type = NorvoGameType::Single;
  r.bots = bots;
  return r;
}

void BM_WholeMatch(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  for (auto _ : state) {
    bench::StartedGame game("match", SingleWithBots(bots));
    int frames = 0;
    auto match = [&] { return Norvo::Of(game.world).NetworkGameplay.get(); };
    while (!match() && frames++ < 6000) game.frame();
    if (!match()) {
      state.SkipWithError("the match manager never came");
      return;
    }
    const double began = game.world.time.time;
    double wall = 0, busiest = 0;
    int characters = 0;
    bool decided = false;
    for (int i = 0; i < 36000; ++i) {
      const auto t = Clock::now();
      game.frame();
      const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
      wall += seconds;
      busiest = std::max(busiest, seconds);
      NetworkGameplayManager* m = match();
      if (!m) break;  // back at the menu
      characters = std::max(characters, m->PlayersAliveMax);
      decided = decided || m->IsBattleEnded;
    }
    const double gameSeconds = game.world.time.time - began;
    state.SetIterationTime(wall);
    state.counters["match_game_seconds"] = gameSeconds;
    state.counters["game_time_per_wall_time"] = gameSeconds / wall;
    state.counters["characters"] = characters;
    state.counters["busiest_frame_ms"] = busiest * 1000;
    state.counters["decided"] = decided;
  }
}
BENCHMARK(BM_WholeMatch)->Arg(23)->Arg(99)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
