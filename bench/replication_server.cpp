// Server cost of one frame with 200 networked objects and 8 clients at the layer's default send
// interval (0.1 s): every object moves each frame (its NetworkTransform sends at 0.1 s) and a
// tenth of them lose a hit point each frame (their dirty HP goes at the next send). Only the
// host's frame is timed; the clients' frames run outside the timing.
// Run: bench_replication_server --benchmark_format=json
#include <benchmark/benchmark.h>

#include "replication_common.h"

namespace {

using namespace norvo;

void BM_ServerFrame(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const int clients = static_cast<int>(state.range(1));
  bench::Game game(clients);
  std::vector<SceneObject*> movers;
  for (int i = 0; i < objects; ++i) movers.push_back(game.spawn({static_cast<float>(i), 0, 0}));
  for (int i = 0; i < 20; ++i) game.frame();
  uint64_t frame = 0;
  const TransportCounters before = game.hostPeer().counters();
  for (auto _ : state) {
    ++frame;
    for (size_t i = 0; i < movers.size(); ++i) {
      Transform& t = movers[i]->transform();
      t.setPosition(t.position() + Vec3{0, 0, 0.05f});
      if ((i + frame) % 10 == 0) {
        auto* d = movers[i]->GetComponent<DamageManager>();
        d->SetSyncVar<&DamageManager::HP>(d->HP > 1 ? static_cast<uint8_t>(d->HP - 1) : uint8_t{100});
      }
    }
    game.tickHub();
    game.host().Tick(0.02f);
    state.PauseTiming();
    game.tickClients();
    state.ResumeTiming();
  }
  const TransportCounters after = game.hostPeer().counters();
  state.counters["bytes_out_per_frame"] =
      benchmark::Counter(static_cast<double>(after.bytesOut - before.bytesOut) / static_cast<double>(frame));
}
BENCHMARK(BM_ServerFrame)->Args({200, 8})->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
