// The character's transform synchronisation: what it costs on the wire and on the host.
// Server-controlled characters (a player near each, so 5 updates a second) walk on a floor, moved
// by their motors on the host, which relays each one's transform on the unreliable channel.
// - BM_CharacterWire/N: N walking characters to one client over the real transport on loopback,
//   ten seconds of game time. Counters: wire bytes per second from the host (headers,
//   acknowledgements and every other message included), the channel's payload bytes per second,
//   and the payload minimum: positions and yaws alone (16 bytes an update).
// - BM_HostFrameWithCharacters: the host's frame with 20 walking characters and 8 clients
//   in process; only the host's frame is timed.
// Run: bench_character_sync --benchmark_format=json
#include <benchmark/benchmark.h>

#include "characters/character_system.h"
#include "platform/physics/collider.h"
#include "replication_common.h"

namespace {

using namespace norvo;

void AddCharacter(SceneObject& root) {
  root.AddComponent<NetworkIdentity>();
  root.AddComponent<CharacterController>();
  auto* motor = root.AddComponent<CharacterMotor>();
  motor->maxForwardSpeed = motor->maxSidewaysSpeed = motor->maxBackwardsSpeed = 1;
  auto* character = root.AddComponent<CharacterSystem>();
  character->isServerControl = true;
  character->isSeeAround = true;
}

bench::GameOptions Characters(bench::Wire wire) {
  bench::GameOptions options;
  options.build = AddCharacter;
  options.wire = wire;
  return options;
}

struct Walkers {
  Walkers(int characters, int clients, bench::Wire wire) : game(clients, Characters(wire)) {
    for (auto& w : game.worlds) {
      World::Scope scope(*w);
      SceneObject* floor = w->CreateObject("Floor");
      floor->transform().setPosition({0, -0.5f, 0});
      floor->transform().setLocalScale({500, 1, 500});
      floor->AddComponent<BoxCollider>();
    }
    for (int i = 0; i < characters; ++i)
      walkers.push_back(game.spawn({static_cast<float>(2 * i), 0.05f, 0})->GetComponent<CharacterSystem>());
    for (int i = 0; i < 50; ++i) frame();
  }
  // The host walks every character in a slow circle, then a frame on every machine.
  void walk() {
    World::Scope scope(game.host());
    const float heading = static_cast<float>(game.now) * 0.3f;
    for (CharacterSystem* c : walkers) c->MoveTo({std::sin(heading), 0, std::cos(heading)});
  }
  void frame() {
    walk();
    game.frame();
  }

  bench::Game game;
  std::vector<CharacterSystem*> walkers;
};

void BM_CharacterWire(benchmark::State& state) {
  const int characters = static_cast<int>(state.range(0));
  Walkers world(characters, 1, bench::Wire::Udp);
  const TransportCounters before = world.game.hostPeer().counters();
  int frames = 0;
  for (auto _ : state) {
    world.frame();
    ++frames;
  }
  const TransportCounters after = world.game.hostPeer().counters();
  const double seconds = frames * 0.02;
  const auto& ch = kUnreliableChannel;
  const double updates = static_cast<double>(after.channels[ch].messagesOut - before.channels[ch].messagesOut);
  state.counters["wire_bytes_per_second"] = static_cast<double>(after.bytesOut - before.bytesOut) / seconds;
  state.counters["transform_payload_bytes_per_second"] =
      static_cast<double>(after.channels[ch].userBytesOut - before.channels[ch].userBytesOut) / seconds;
  state.counters["payload_minimum_bytes_per_second"] = updates * 16 / seconds;
  state.counters["updates_per_second"] = updates / seconds;
}
BENCHMARK(BM_CharacterWire)->Arg(1)->Arg(20)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_HostFrameWithCharacters(benchmark::State& state) {
  Walkers world(20, 8, bench::Wire::InProcess);
  for (auto _ : state) {
    world.walk();
    world.game.tickHub();
    world.game.host().Tick(0.02f);
    state.PauseTiming();
    world.game.tickClients();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HostFrameWithCharacters)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
