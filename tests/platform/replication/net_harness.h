#pragma once
// Several worlds of one game in one process, joined by an in-process hub: a host and clients
// that tick together, frame by frame, on the hub's clock. Also a raw transport that speaks
// bytes to a peer directly, for messages no honest peer would send.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/world.h"
#include "platform/net/in_process_transport.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo::testing {

inline constexpr uint16_t kPort = 7777;

inline TransportSettings Address(uint16_t port = kPort) {
  TransportSettings s;
  s.address = "127.0.0.1";
  s.port = port;
  s.maxConnections = 8;
  s.connectTimeoutMs = 500;
  s.stopFlushMs = 100;  // one thread runs every world: nobody answers while one of them stops
  return s;
}

// Bytes straight onto the hub: a hostile or broken peer.
struct RawEnd {
  std::unique_ptr<Transport> t;
  ConnectionId id = 0;
  std::vector<TransportEvent> events;
  void Drain() {
    TransportEvent ev;
    while (t->Poll(ev)) {
      if (ev.type == TransportEvent::Type::Connected) id = ev.connection;
      events.push_back(std::move(ev));
    }
  }
  bool Send(std::vector<uint8_t> bytes, uint8_t channel = 0) { return t->Send(id, channel, bytes); }
  bool disconnected() const {
    for (const auto& e : events)
      if (e.type == TransportEvent::Type::Disconnected) return true;
    return false;
  }
};

class Peers {
 public:
  // In process, the worlds meet on the hub; over UDP they use the real transport on loopback and
  // each frame waits a moment for the datagrams.
  enum class Wire { InProcess, Udp };
  explicit Peers(std::string dataDir, uint64_t seed = 1, Wire wire = Wire::InProcess)
      : hub(seed), dataDir_(std::move(dataDir)), wire_(wire) {}

  // `prefsPath` "" keeps the world's preferences in memory.
  World& add(const std::string& name, const std::string& prefsPath = "") {
    worlds_.push_back(std::make_unique<World>(WorldOptions{}.withName(name).withData(dataDir_).withPrefs(prefsPath)));
    World& w = *worlds_.back();
    if (wire_ == Wire::InProcess) w.service<NetworkPeer>().SetTransportFactory([this] { return hub.CreateTransport(); });
    return w;
  }
  static NetworkPeer& peer(World& w) { return w.service<NetworkPeer>(); }

  RawEnd& raw() {
    raws_.push_back(std::make_unique<RawEnd>());
    raws_.back()->t = hub.CreateTransport();
    return *raws_.back();
  }

  // One frame of `dt` seconds on every world, the hub's clock moving with them.
  void tick(int frames = 1, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) {
      now_ += dt;
      hub.SetTime(now_);
      for (auto& w : worlds_) w->Tick(dt);
      for (auto& r : raws_) r->Drain();
      if (wire_ == Wire::Udp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Ticks until `done` holds, at most `frames` frames; true when it held.
  bool tickUntil(const std::function<bool()>& done, int frames = 200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      tick();
    }
    return done();
  }

  // Starts `client` on `settings` and ticks until it has its player and the host holds that
  // connection ready, at most `frames` frames: the player, or null when it never came.
  NetworkIdentity* JoinAsPlayer(World& host, World& client, const TransportSettings& settings, int frames = 500) {
    if (!peer(client).StartClient(settings)) return nullptr;
    const bool joined = tickUntil([&] {
      NetworkConnection* conn = peer(client).clientConnection();
      return conn && conn->player(0) && !peer(host).connections().empty() && peer(host).connections().back()->isReady;
    }, frames);
    return joined ? peer(client).clientConnection()->player(0) : nullptr;
  }

  InProcessHub hub;

 private:
  std::string dataDir_;
  Wire wire_;
  double now_ = 0;
  std::vector<std::unique_ptr<World>> worlds_;
  std::vector<std::unique_ptr<RawEnd>> raws_;
};

// The copy of a spawned object on a machine, by network id.
template <class T>
T* CopyOn(World& w, NetId id) {
  NetworkIdentity* identity = Peers::peer(w).Find(id);
  return identity ? identity->object().GetComponent<T>() : nullptr;
}

}  // namespace norvo::testing
