// One machine of a small networked game over real UDP: `--host --clients N` (prints the port it
// listens on) or `--client PORT --clients N`.
// Everybody plays a damageable thing; the host also spawns a target. Each client asks the host
// (with a message of its own) to hit the target once, and the host hits it once itself; every
// machine then waits until its copy of the target shows the same HP and prints it. Bounded in
// time: a machine that does not get there in 20 s exits with 1.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "characters/damage_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

using namespace norvo;

namespace {

constexpr MsgType kHit = 60;   // client -> host: hit the target once
constexpr MsgType kDone = 61;  // client -> host: my copy agrees
constexpr const char* kThing = "templates/test/damage_thing";
constexpr int kDamage = 10;

class Players : public NetworkEvents {
 public:
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    SceneObject* player = w.Instantiate(*w.templates().Load(kThing), Vec3{static_cast<float>(conn.connectionId), 0, 0},
                                        Quat::identity());
    player->GetComponent<DamageManager>()->SetSyncVar<&DamageManager::NetID>(conn.connectionId);
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }
};

DamageManager* FindTarget(NetworkPeer& peer) {
  for (auto& [id, identity] : peer.spawned())
    if (auto* d = identity->object().GetComponent<DamageManager>(); d && d->NetID == -1) return d;
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  bool host = false;
  int clients = 0;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--host")) host = true;
    else if (!std::strcmp(argv[i], "--clients") && i + 1 < argc) clients = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--client") && i + 1 < argc) port = std::atoi(argv[++i]);
  }
  if (host == (port != 0)) {
    std::fprintf(stderr, "usage: %s --host --clients N | --client PORT --clients N\n", argv[0]);
    return 2;
  }

  World world(WorldOptions{}.withName(host ? "host" : "client").withData(NORVO_DATA_DIR));
  World::Scope scope(world);
  NetworkPeer& peer = world.service<NetworkPeer>();
  peer.RegisterSpawnable(kThing);
  Players players;
  TransportSettings settings;
  settings.address = "127.0.0.1";
  settings.port = static_cast<uint16_t>(port);
  settings.maxConnections = clients + 1;

  int hits = 0, done = 0;
  DamageManager* target = nullptr;
  if (host) {
    peer.SetListener(&players);
    if (!peer.StartHost(settings)) return 1;
    std::printf("PORT %d\n", peer.port());
    std::fflush(stdout);
  } else if (!peer.StartClient(settings)) {
    return 1;
  }

  const int expectedHp = 100 - kDamage * (clients + 1);
  bool asked = false, agreed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    world.Tick(0.016f);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    if (host) {
      int ready = 0;
      for (NetworkConnection* c : peer.connections()) {
        if (c->isLocal() || !c->isReady || !c->player(0)) continue;
        ++ready;
        if (!c->handler(kHit)) {
          c->RegisterHandler(kHit, [&](NetworkMessage&) {
            ++hits;
            if (target) target->ApplyDamage(kDamage, Vec3{0, 0, 1}, 0, 0);
          });
          c->RegisterHandler(kDone, [&](NetworkMessage&) { ++done; });
        }
      }
      if (!target && ready == clients) {
        SceneObject* o = world.Instantiate(*world.templates().Load(kThing), Vec3{0, 0, 10}, Quat::identity());
        target = o->GetComponent<DamageManager>();
        target->DestroyOnDead = false;
        peer.Spawn(o);
        target->ApplyDamage(kDamage, Vec3{0, 0, 1}, 0, 0);
      }
      if (target && target->HP == expectedHp && done == clients) {
        std::printf("HP %d\n", target->HP);
        peer.StopHost();
        return 0;
      }
    } else {
      if (!peer.isClient()) break;  // the host went away before we agreed
      NetworkConnection* conn = peer.clientConnection();
      target = FindTarget(peer);
      if (conn && target && !asked) {
        conn->Send(kHit);
        asked = true;
      }
      if (conn && target && target->HP == expectedHp && !agreed) {
        agreed = true;
        conn->Send(kDone);
        std::printf("HP %d\n", target->HP);
        std::fflush(stdout);
      }
      if (agreed) {
        // Give the done message time to leave before going.
        for (int i = 0; i < 20; ++i) {
          world.Tick(0.016f);
          std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        peer.StopClient();
        return 0;
      }
    }
  }
  std::fprintf(stderr, "%s: no agreement in time (target HP %d, hits %d, done %d)\n", host ? "host" : "client",
               target ? target->HP : -1, hits, done);
  return 1;
}
