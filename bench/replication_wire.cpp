// Bytes on the wire for the messages a character sends most: one transform update (the
// character's RpcUpdateTransform(position, yaw) and the layer's own NetworkTransform pose), and
// one death announcement (DamageManager.RpcODead(killer, me, "Kill")). `payload` is the envelope
// the layer writes (type, network id, component, call id, arguments), exact; `enet` is what ENet
// puts in the UDP datagram for that one message on loopback (its headers included).
// Run: bench_replication_wire --benchmark_format=json
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/net/enet_transport.h"
#include "platform/net/messages.h"
#include "platform/net/net_call_hash.h"
#include "replication_common.h"

namespace {

using namespace norvo;

// Wire bytes of one message of `size` bytes on `channel` over an ENet loopback connection.
double EnetBytes(size_t size, uint8_t channel) {
  auto server = CreateEnetTransport(), client = CreateEnetTransport();
  TransportSettings s;
  s.address = "127.0.0.1";
  s.port = 0;
  if (!server->Listen(s)) return -1;
  s.port = server->port();
  const ConnectionId id = client->Connect(s);
  TransportEvent ev;
  bool connected = false;
  for (int i = 0; i < 1000 && !connected; ++i) {
    while (server->Poll(ev)) {}
    while (client->Poll(ev)) connected |= ev.type == TransportEvent::Type::Connected;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Let the connection's own traffic settle so that only the message is counted.
  for (int i = 0; i < 50; ++i) {
    while (server->Poll(ev)) {}
    while (client->Poll(ev)) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const uint64_t before = client->counters().bytesOut;
  std::vector<uint8_t> bytes(size, 0x41);
  client->Send(id, channel, bytes);
  client->Flush();
  return static_cast<double>(client->counters().bytesOut - before);
}

std::vector<uint8_t> CallEnvelope(MsgType type, NetId id, uint32_t callId, const NetWriter& args) {
  NetWriter w;
  CallMsg{type, id, 0, callId, args.data()}.Write(w);
  return {w.data().begin(), w.data().end()};
}

void BM_CharacterTransformUpdate(benchmark::State& state) {
  const uint32_t call = NetCallId("CharacterSystem", NetCallKind::Rpc, "RpcUpdateTransform");
  size_t size = 0;
  for (auto _ : state) {
    NetWriter args;
    args.WriteVec3({153.25f, 12.5f, -87.125f});
    args.WriteFloat(271.5f);
    auto envelope = CallEnvelope(msgtype::Rpc, 12, call, args);
    size = envelope.size();
    benchmark::DoNotOptimize(envelope.data());
  }
  state.counters["payload"] = static_cast<double>(size);
  state.counters["enet"] = EnetBytes(size, kUnreliableChannel);
}
BENCHMARK(BM_CharacterTransformUpdate);

// Both messages as the layer itself sends them, read off a client's counters.
void BM_LayerMessages(benchmark::State& state) {
  bench::Game game(1);
  SceneObject* o = game.spawn({1, 2, 3});
  auto* damage = o->GetComponent<DamageManager>();
  for (int i = 0; i < 10; ++i) game.frame();
  NetworkPeer& client = game.worlds[1]->service<NetworkPeer>();
  auto received = [&] { return client.counters().userBytesIn; };

  uint64_t before = received();
  o->transform().setPosition({153.25f, 12.5f, -87.125f});
  for (int i = 0; i < 10; ++i) game.frame();
  const double pose = static_cast<double>(received() - before);

  before = received();
  {
    World::Scope scope(game.host());
    damage->Rpc<&DamageManager::RpcODead>(2, 1, std::string("Kill"));
  }
  game.frame();
  const double death = static_cast<double>(received() - before);

  for (auto _ : state) {
    World::Scope scope(game.host());
    damage->Rpc<&DamageManager::RpcODead>(2, 1, std::string("Kill"));
    game.tickHub();
    game.host().Tick(0.02f);
    state.PauseTiming();
    game.tickClients();
    state.ResumeTiming();
  }
  state.counters["NetworkTransform_payload"] = pose;
  state.counters["RpcODead_payload"] = death;
  state.counters["RpcODead_enet"] = EnetBytes(static_cast<size_t>(death), kReliableChannel);
}
BENCHMARK(BM_LayerMessages)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
