// Whole matches on the default level, the countdown, the battle, the zone's stages, the last one
// standing and the way back to the menu, frame after frame of 1/60 s of game time, up to ten
// minutes of it.
// - BM_WholeMatch/N: played headless as `norvo --single --bots N` plays it: the boot scene, the
//   menu's single-player start, then the player and N bots (N = 23: 24 characters; N = 99: 100).
// - BM_HostedMatch: 4 players on machines of their own, started as `norvo --connect` starts them
//   (real transport: UDP on loopback), and 20 bots, on a dedicated server of the level as
//   norvo-server serves it. The players stand where they land (no input): the bots and the zone
//   decide. Only the server's frames are timed; the clients are other machines.
// Counters, of the machine that runs the match: its game seconds, game time over wall time (how
// many times faster than real time a whole match runs on one core; pin it with taskset), game
// time over the thread's CPU time in those frames (the same figure less the time the core
// spent on other programs: on a busy machine, the one to compare builds by), the characters at
// the start, the busiest frame's wall time in milliseconds, and whether the match
// was decided.
// Run: taskset -c 2 bench_match --benchmark_format=json
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/game_manager.h"
#include "core/norvo.h"
#include "game_common.h"
#include "multiplayer/game_network.h"
#include "multiplayer/network_gameplay_manager.h"
#include "platform/engine/scene_manager.h"

namespace {

using namespace norvo;
using Clock = std::chrono::steady_clock;

constexpr int kMaxFrames = 36000;  // ten minutes of game time

StartRequest SingleWithBots(int bots) {
  StartRequest r;
  r.type = NorvoGameType::Single;
  r.bots = bots;
  return r;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

NetworkGameplayManager* MatchOf(World& world) { return Norvo::Of(world).NetworkGameplay.get(); }

// Times the frames of the machine that runs the match, from the first with its match manager to
// the last before the way back to the menu. The frame that leaves is not the match's: a host
// that stops serving there waits for its clients to acknowledge, and in one process they cannot
// until it returns.
class MatchFigures {
 public:
  explicit MatchFigures(World& world) : world_(world), began_(world.time.time), ended_(began_) {}

  // False once the match is over.
  template <typename Frame>
  bool timedFrame(Frame frame) {
    const auto t = Clock::now();
    const double cpu = ThreadSeconds();
    frame();
    const double seconds = std::chrono::duration<double>(Clock::now() - t).count();
    const double cpuSeconds = ThreadSeconds() - cpu;
    NetworkGameplayManager* m = MatchOf(world_);
    if (!m) return false;
    wall_ += seconds;
    cpu_ += cpuSeconds;
    busiest_ = std::max(busiest_, seconds);
    ended_ = world_.time.time;
    characters_ = std::max(characters_, m->PlayersAliveMax);
    decided_ = decided_ || m->IsBattleEnded;
    return true;
  }
  void report(benchmark::State& state) const {
    const double gameSeconds = ended_ - began_;
    state.SetIterationTime(wall_);
    state.counters["match_game_seconds"] = gameSeconds;
    state.counters["game_time_per_wall_time"] = gameSeconds / wall_;
    state.counters["game_time_per_cpu_time"] = gameSeconds / cpu_;
    state.counters["characters"] = characters_;
    state.counters["busiest_frame_ms"] = busiest_ * 1000;
    state.counters["decided"] = decided_;
  }

 private:
  World& world_;
  double began_, ended_, wall_ = 0, cpu_ = 0, busiest_ = 0;
  int characters_ = 0;
  bool decided_ = false;
};

void BM_WholeMatch(benchmark::State& state) {
  const int bots = static_cast<int>(state.range(0));
  for (auto _ : state) {
    bench::StartedGame game("match", SingleWithBots(bots));
    int frames = 0;
    while (!MatchOf(game.world) && frames++ < 6000) game.frame();
    if (!MatchOf(game.world)) {
      state.SkipWithError("the match manager never came");
      return;
    }
    MatchFigures figures(game.world);
    for (int i = 0; i < kMaxFrames && figures.timedFrame([&] { game.frame(); }); ++i) {
    }
    figures.report(state);
  }
}
BENCHMARK(BM_WholeMatch)->Arg(23)->Arg(99)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The host is a player too, as `norvo --host` hosts a game: the clients join during the
// countdown to the plane. The host's lobby has its own count of bots, which holds once the level
// is loaded; the bench gives it the count the host would type there.
void BM_HostedMatch(benchmark::State& state) {
  constexpr int kClients = 3, kBots = 20;
  for (auto _ : state) {
    StartRequest hosting;
    hosting.type = NorvoGameType::HostLan;
    bench::StartedGame host("host", hosting);
    GameNetwork& network = *Norvo::Of(host.world).gameNetwork;
    network.networkPort = 0;  // any free one
    int frames = 0;
    auto playing = [&] { return MatchOf(host.world) && host.world.scenes().activeSceneName() == network.playScene; };
    while (!playing() && frames++ < 6000) host.frame();
    if (!playing()) {
      state.SkipWithError("the host's match never began");
      return;
    }
    Norvo::Of(host.world).gameManager->BotNumber = kBots;
    std::vector<std::unique_ptr<bench::Client>> clients;
    for (int i = 0; i < kClients; ++i)
      clients.push_back(std::make_unique<bench::Client>(network.peer().port()));
    MatchFigures figures(host.world);
    for (int i = 0; i < kMaxFrames && figures.timedFrame([&] { host.frame(); }); ++i)
      for (auto& c : clients) c->frame();
    figures.report(state);
  }
}
BENCHMARK(BM_HostedMatch)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
