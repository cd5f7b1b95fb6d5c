// Bytes on the wire for the messages a character sends most: its own transform update
// (CharacterSystem.RpcUpdateTransform), the layer's NetworkTransform update, and one death
// announcement (DamageManager.RpcODead(killer, me, "Kill")), each taken off a client's transport
// as the replication layer sent it. `payload` is that message (envelope and arguments), exact;
// `enet` is what ENet puts in the UDP datagram for those very bytes on loopback (its headers
// included). The timed part is the host frame that sends the message.
// Run: bench_replication_wire --benchmark_format=json
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <thread>

#include "characters/character_system.h"
#include "platform/net/enet_transport.h"
#include "platform/net/messages.h"
#include "replication_common.h"

namespace {

using namespace norvo;

// Wire bytes of `message` on `channel` over an ENet loopback connection.
double EnetBytes(std::span<const uint8_t> message, uint8_t channel) {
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
  client->Send(id, channel, message);
  client->Flush();
  return static_cast<double>(client->counters().bytesOut - before);
}

// Passes everything through and keeps a copy of each message delivered.
class RecordingTransport : public Transport {
 public:
  RecordingTransport(std::unique_ptr<Transport> inner, std::vector<TransportEvent>& received)
      : inner_(std::move(inner)), received_(received) {}
  bool Listen(const TransportSettings& s) override { return inner_->Listen(s); }
  ConnectionId Connect(const TransportSettings& s) override { return inner_->Connect(s); }
  bool Send(ConnectionId c, uint8_t channel, std::span<const uint8_t> bytes) override {
    return inner_->Send(c, channel, bytes);
  }
  void Disconnect(ConnectionId c) override { inner_->Disconnect(c); }
  bool Poll(TransportEvent& out) override {
    if (!inner_->Poll(out)) return false;
    if (out.type == TransportEvent::Type::Data) received_.push_back(out);
    return true;
  }
  void Flush() override { inner_->Flush(); }
  void Shutdown() override { inner_->Shutdown(); }
  uint16_t port() const override { return inner_->port(); }
  TransportCounters counters() const override { return inner_->counters(); }

 private:
  std::unique_ptr<Transport> inner_;
  std::vector<TransportEvent>& received_;
};

// The name of the call a received message makes on `peer`'s copy of its object, or "" when it is
// not a call.
std::string CallNameOf(const NetworkPeer& peer, const TransportEvent& message) {
  NetReader r(message.data);
  MsgType type;
  CallMsg call;
  if (!ReadMessageType(r, type) || (type != msgtype::Rpc && type != msgtype::TargetRpc && type != msgtype::Command) ||
      !CallMsg::Read(r, type, call))
    return "";
  const NetworkIdentity* identity = peer.Find(call.netId);
  const NetCallInfo* info = identity ? identity->callAt(call.slot).info : nullptr;
  return info ? info->name : "";
}

// A host and one client whose received messages are kept, with one settled mover (identity,
// character, NetworkTransform) that the host has authority over.
struct WireGame {
  std::vector<TransportEvent> received;
  bench::Game game{1, Recording()};
  SceneObject* mover = game.spawn({1, 2, 3});

  WireGame() {
    for (int i = 0; i < 10; ++i) game.frame();
  }
  bench::GameOptions Recording() {
    bench::GameOptions options;
    options.build = [](SceneObject& root) {
      root.AddComponent<NetworkIdentity>();
      root.AddComponent<CharacterSystem>();
      root.AddComponent<NetworkTransform>();
    };
    options.wrap = [this](size_t index, std::unique_ptr<Transport> t) -> std::unique_ptr<Transport> {
      if (index != 1) return t;
      return std::make_unique<RecordingTransport>(std::move(t), received);
    };
    return options;
  }
  // The first message of call `name` the client gets once `send` has run on the host.
  const TransportEvent* Capture(const std::string& name, const std::function<void(SceneObject&)>& send) {
    received.clear();
    {
      World::Scope scope(game.host());
      send(*mover);
    }
    for (int i = 0; i < 10; ++i) game.frame();
    const NetworkPeer& client = game.worlds[1]->service<NetworkPeer>();
    for (const TransportEvent& m : received)
      if (CallNameOf(client, m) == name) return &m;
    return nullptr;
  }
};

// One kind of message: the call that carries it and what makes the host send it.
struct Message {
  std::string call;
  std::function<void(SceneObject&)> send;
};

void BM_WireMessage(benchmark::State& state, const Message& message) {
  WireGame wire;
  const TransportEvent* sent = wire.Capture(message.call, message.send);
  if (!sent) {
    state.SkipWithError("the layer sent no such message");
    return;
  }
  state.counters["payload"] = static_cast<double>(sent->data.size());
  state.counters["enet"] = EnetBytes(sent->data, sent->channel);
  for (auto _ : state) {
    {
      World::Scope scope(wire.game.host());
      message.send(*wire.mover);
    }
    wire.game.tickHub();
    wire.game.host().Tick(0.02f);
    state.PauseTiming();
    wire.game.tickClients();
    wire.received.clear();
    state.ResumeTiming();
  }
}

// A move of the object: its NetworkTransform sends the new pose (position and rotation).
const Message kTransformUpdate{"RpcSyncTransform",
                               [](SceneObject& o) {
                                 o.transform().setPosition(o.transform().position() + Vec3{0.5f, 0, 0.25f});
                               }};
const Message kDeath{"RpcODead", [](SceneObject& o) {
                       o.GetComponent<DamageManager>()->Rpc<&DamageManager::RpcODead>(2, 1, std::string("Kill"));
                     }};

// A move of the character that nobody owns: the server's copy sends its transform at its next frame
// (its send timer run out, as after 0.2 s).
const Message kCharacterTransform{"RpcUpdateTransform",
                                  [](SceneObject& o) {
                                    o.transform().setPosition(o.transform().position() + Vec3{0.5f, 0, 0.25f});
                                    o.GetComponent<CharacterSystem>()->timeTmpsending = -1e9f;
                                  }};

BENCHMARK_CAPTURE(BM_WireMessage, Character_transform_update, kCharacterTransform)
    ->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_WireMessage, NetworkTransform_update, kTransformUpdate)
    ->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(BM_WireMessage, RpcODead, kDeath)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
