#pragma once
// A host and clients in one process for the replication benchmarks: worlds joined by an
// in-process hub (no latency) or by the real transport on loopback, a template of what each
// networked object is made of (by default a mover: identity, damageable thing, transform sync)
// made in code, and frames that move the hub's clock with the worlds.
#include <functional>
#include <memory>
#include <vector>

#include "characters/damage_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/net/in_process_transport.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "platform/replication/network_transform.h"

namespace norvo::bench {

inline constexpr const char* kMover = "templates/bench/mover";

inline void AddMover(SceneObject& root) {
  root.AddComponent<NetworkIdentity>();
  root.AddComponent<DamageManager>();
  root.AddComponent<NetworkTransform>();
}

enum class Wire { InProcess, Udp };

// Puts something between world `index` (0 is the host) and its in-process transport, such as a recorder.
using WrapTransport = std::function<std::unique_ptr<Transport>(size_t index, std::unique_ptr<Transport>)>;

struct GameOptions {
  std::function<void(SceneObject&)> build = AddMover;  // what each networked object is made of
  Wire wire = Wire::InProcess;
  WrapTransport wrap;  // in process only
};

class Game {
 public:
  explicit Game(int clients, const GameOptions& options = {}) {
    const Wire wire = options.wire;
    for (int i = 0; i <= clients; ++i) {
      worlds.push_back(std::make_unique<World>(WorldOptions{}.withName(i == 0 ? "host" : "client")));
      World& w = *worlds.back();
      w.log().setLevel(LogLevel::Warning);
      NetworkPeer& p = w.service<NetworkPeer>();
      if (wire == Wire::InProcess)
        p.SetTransportFactory([this, wrap = options.wrap, index = static_cast<size_t>(i)] {
          auto transport = hub.CreateTransport();
          return wrap ? wrap(index, std::move(transport)) : std::move(transport);
        });
      auto root = w.newObject("Mover");
      options.build(*root);
      p.RegisterSpawnable(*w.templates().Register(kMover, {root}));
    }
    TransportSettings s;
    s.address = "127.0.0.1";
    s.port = wire == Wire::InProcess ? 7777 : 0;
    s.maxConnections = clients + 1;
    host().service<NetworkPeer>().StartHost(s);
    s.port = hostPeer().port();
    for (int i = 1; i <= clients; ++i) worlds[static_cast<size_t>(i)]->service<NetworkPeer>().StartClient(s);
    for (int i = 0; i < 30; ++i) frame();
  }
  World& host() { return *worlds.front(); }
  NetworkPeer& hostPeer() { return host().service<NetworkPeer>(); }
  SceneObject* spawn(Vec3 at) {
    World::Scope scope(host());
    SceneObject* o = host().Instantiate(*host().templates().Load(kMover), at, Quat::identity());
    hostPeer().Spawn(o);
    return o;
  }
  void tickHub() {
    now += 0.02;
    hub.SetTime(now);
  }
  void tickClients() {
    for (size_t i = 1; i < worlds.size(); ++i) worlds[i]->Tick(0.02f);
  }
  void frame() {
    tickHub();
    host().Tick(0.02f);
    tickClients();
  }

  InProcessHub hub;
  double now = 0;
  std::vector<std::unique_ptr<World>> worlds;
};

}  // namespace norvo::bench
