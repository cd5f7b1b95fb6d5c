#pragma once
// One short game over a bad link, for runs many times over: a host and two clients join, the
// server spawns a thing and changes it, and the run asks whether every machine agrees. Include
// it in one source file per test program: it registers a networked component.
#include <string>
#include <vector>

#include "../../support/test_data.h"
#include "net_harness.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/replication/network_behaviour.h"

namespace norvo::testing {

class LinkProbe : public NetworkBehaviour {
 public:
  int Value = 0;
};
NORVO_NETWORK_COMPONENT(LinkProbe, NetworkBehaviour) { type.syncVars<&Self::Value>(); }

inline constexpr MsgType kLastWord = 50;

// Every connection gets a probe as its player; what clients say with kLastWord is kept.
class ProbePlayers : public NetworkEvents {
 public:
  void OnServerConnect(NetworkConnection& conn) override {
    conn.RegisterHandler(kLastWord, [this](NetworkMessage& m) {
      std::string text;
      if (m.reader.ReadString(text)) heard.push_back(text);
    });
  }
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    SceneObject* player = w.Instantiate(*w.templates().Load("templates/probe"));
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }
  std::vector<std::string> heard;
};

class LinkRun {
 public:
  LinkRun(uint64_t seed, Peers::Wire wire) : peers(data.dir(), seed, wire) {
    data.write("templates/probe.json",
               R"({"object": {"name": "Probe", "components": [{"type": "NetworkIdentity"}, {"type": "LinkProbe"}]}})");
    data.scene("lobby", R"({"objects": [{"name": "Ground"}]})");
    for (World** w : {&host, &c1, &c2}) {
      *w = &peers.add(w == &host ? "host" : w == &c1 ? "c1" : "c2");
      (*w)->scenes().LoadScene("lobby");
      Peers::peer(**w).RegisterSpawnable("templates/probe");
    }
    Peers::peer(*host).SetListener(&players);
  }

  // The host listens, the clients connect to it.
  bool start() { return Peers::peer(*host).StartHost(Address(0)) && startClients(Peers::peer(*host).port()); }
  bool startClients(uint16_t port) {
    TransportSettings s = Address(port);
    s.connectTimeoutMs = 10000;
    return Peers::peer(*c1).StartClient(s) && Peers::peer(*c2).StartClient(s);
  }

  // Once both clients have their players, the server spawns a thing and sets it.
  void spawnThingWhenJoined() {
    if (thing_ || Peers::peer(*host).connections().size() < 3) return;
    for (NetworkConnection* c : Peers::peer(*host).connections())
      if (!c->player(0)) return;
    World::Scope scope(*host);
    SceneObject* o = host->Instantiate(*host->templates().Load("templates/probe"));
    Peers::peer(*host).Spawn(o);
    thing_ = o->GetComponent<LinkProbe>();
    thing_->SetSyncVar<&LinkProbe::Value>(42);
  }

  // Every client has exactly the server's objects, its own player, and the thing's value.
  bool agree() const {
    if (!thing_) return false;
    const auto& server = Peers::peer(*host).spawned();
    for (World* c : {c1, c2}) {
      const NetworkPeer& p = Peers::peer(*c);
      NetworkConnection* conn = p.clientConnection();
      if (!conn || !conn->player(0) || p.spawned().size() != server.size()) return false;
      for (const auto& [id, identity] : server)
        if (!p.Find(id)) return false;
      const LinkProbe* copy = CopyOn<LinkProbe>(*c, thing_->netId());
      if (!copy || copy->Value != thing_->Value) return false;
    }
    return true;
  }

  TestData data;
  ProbePlayers players;  // outlives the worlds, which tell it they stop
  Peers peers;
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;

 private:
  LinkProbe* thing_ = nullptr;
};

}  // namespace norvo::testing
