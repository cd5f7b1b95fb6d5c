// Networked objects between a host and clients in one process: spawning, state, calls, scene
// changes, custom messages and what a hostile peer can and cannot do.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/test_data.h"
#include "net_harness.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/net/net_call_hash.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_transform.h"
#include "platform/replication/replication_messages.h"

namespace norvo::testing {

// A networked component with one of each kind of thing the layer carries.
class Tally : public NetworkBehaviour {
 public:
  int Score = 0;
  std::string Label;
  uint8_t Level = 1;
  Ref<SceneObject> Buddy;
  std::vector<std::string> seen;  // what happened to this copy, in order

  void OnScoreChanged(int v) {
    seen.push_back("hook " + std::to_string(v));
    SetSyncVar<&Tally::Score>(v);  // the setter again, as the game's hooks do: the guard keeps this from looping
  }

  void CmdAdd(int n, std::string who) {
    seen.push_back("CmdAdd " + std::to_string(n) + " " + who);
    SetSyncVar<&Tally::Score>(Score + n);
  }
  void RpcShout(std::string text, Vec3 where) {
    seen.push_back("RpcShout " + text + " " + std::to_string(where.y));
  }
  void CmdSteer(Vec2 axis) { seen.push_back("CmdSteer " + std::to_string(axis.x) + " " + std::to_string(axis.y)); }
  void TargetWhisper(NetworkConnection* conn, int n) {
    seen.push_back("TargetWhisper " + std::to_string(n) + (conn && conn->toServer() ? " from server" : ""));
  }

  void OnStartServer() override { seen.push_back("StartServer"); }
  // Notes the values at the moment of starting, which shows whether state was applied before or
  // after. With an empty label the entry ends in a blank, as in "StartClient Score=0 ".
  void OnStartClient() override { seen.push_back("StartClient Score=" + std::to_string(Score) + " " + Label); }
  void OnStartAuthority() override { seen.push_back("StartAuthority"); }
  void OnStartLocalPlayer() override { seen.push_back("StartLocalPlayer"); }
  void OnNetworkDestroy() override { seen.push_back("NetworkDestroy"); }
};
NORVO_NETWORK_COMPONENT(Tally, NetworkBehaviour) {
  type.syncVars<Hooked<&Self::Score, &Self::OnScoreChanged>, &Self::Label, &Self::Level, &Self::Buddy>();
  type.commands<&Self::CmdAdd, &Self::CmdSteer>()
      .rpcs<&Self::RpcShout>()
      .targetRpcs<&Self::TargetWhisper>();
}

// A derived class numbers after its base; an explicit bit travels with the base's variable.
class BigTally : public Tally {
 public:
  float Extra = 0;
  Quat Turn;
};
// Extra continues after Buddy with bit 16. Turn is given bit 2, which Label already has, so a
// change to either one sends both.
NORVO_NETWORK_COMPONENT(BigTally, Tally) {
  type.syncVars<&Self::Extra>()
      .syncVarBit<&Self::Turn>(2);
}

namespace {

using Bytes = std::vector<uint8_t>;

// With initial set the result is the whole state without a mask; otherwise it is the dirty mask
// followed by the values it names. The bytes are copied out because the writer ends with the call.
Bytes Serialise(NetworkBehaviour& b, bool initial) {
  NetWriter w;
  b.OnSerialize(w, initial);
  auto d = w.data();
  return Bytes(d.begin(), d.end());
}

Bytes Envelope(std::function<void(NetWriter&)> write) {
  NetWriter w;
  write(w);
  auto d = w.data();
  return Bytes(d.begin(), d.end());
}

// Compares whole entries, not parts of them, so the expected text must include arguments and
// trailing blanks exactly.
int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// The server's listener: every connection gets a Tally as its player object.
class TallyPlayers : public NetworkEvents {
 public:
  // Runs on the server for each joining connection, the host's own included, so the object is made
  // in the server's world and reaches the clients by spawning.
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    SceneObject* player = w.Instantiate(*w.templates().Load("templates/tally"));
    player->name = "Player" + std::to_string(conn.connectionId);
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }
};

struct Replication : ::testing::Test {
  Replication() {
    data.write("templates/tally.json",
               R"({"object": {"name": "Tally", "components": [{"type": "NetworkIdentity"}, {"type": "Tally"}]}})");
    // Holds a Tally and a class derived from it side by side, to show that state is kept per
    // component and not per type. The child object checks that a copy is built from the template,
    // as nothing networked describes it.
    data.write("templates/big.json", R"({"object": {"name": "Big", "components": [
        {"type": "NetworkIdentity"}, {"type": "Tally"}, {"type": "BigTally", "Level": 3},
        {"type": "NetworkTransform", "sendInterval": 0.05}],
      "children": [{"name": "Arm"}]}})");
    data.scene("lobby", R"({"objects": [{"name": "Ground"}]})");
    data.scene("arena", R"({"objects": [
        {"name": "Gate", "components": [{"type": "NetworkIdentity"}, {"type": "Tally", "Score": 7}]},
        {"name": "Tower", "components": [{"type": "NetworkIdentity"}]}]})");
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    // Clients build their copies from their own templates, so the registration is done in each
    // world, before any of them connects.
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("lobby");
      Peers::peer(*w).RegisterSpawnable("templates/tally");
      Peers::peer(*w).RegisterSpawnable("templates/big");
    }
    Peers::peer(*host).SetListener(&players);
  }

  NetworkPeer& peer(World* w) { return Peers::peer(*w); }
  // True as well when there are no connections, so it proves a join only together with a check of
  // the client's player, as join() does.
  bool allReady() {
    for (NetworkConnection* c : peer(host).connections())
      if (!c->isReady) return false;
    return true;
  }
  void startHost() {
    ASSERT_TRUE(peer(host).StartHost(Address()));
    peers.tick(2);
  }
  // Waits for both ends: the client must have its player, and the server must see all its
  // connections as ready. Anything spawned afterwards therefore has ready receivers. A server must
  // already be listening on the default port.
  void join(World* w) {
    ASSERT_TRUE(peer(w).StartClient(Address()));
    ASSERT_TRUE(peers.tickUntil([&] {
      auto* conn = peer(w).clientConnection();
      return conn && conn->player(0) && allReady();
    }));
  }
  // A spawned Tally made by the server, with its id.
  Tally* spawnTally(const char* templ = "templates/tally", NetworkConnection* owner = nullptr) {
    World::Scope scope(*host);
    SceneObject* o = host->Instantiate(*host->templates().Load(templ));
    // EXPECT and not ASSERT, since ASSERT returns without a value and this function has to return
    // one.
    EXPECT_TRUE(peer(host).Spawn(o, owner));
    return o->GetComponent<Tally>();
  }

  TestData data;
  Peers peers{data.dir()};
  World* host;
  World* c1;
  World* c2;
  TallyPlayers players;
};

TEST(ReplicationRegistry, BitsFollowDeclarationOrderAndDerivedClassesContinue) {
  const TypeInfo* big = TypeRegistry::Instance().find("BigTally");
  ASSERT_TRUE(big);
  const NetClassTable& table = NetTable(*big);
  std::vector<std::pair<std::string, uint64_t>> bits;
  for (const SyncVarInfo* v : table.vars) bits.emplace_back(v->name, v->bit);
  EXPECT_EQ(bits, (std::vector<std::pair<std::string, uint64_t>>{
                      {"Score", 1}, {"Label", 2}, {"Level", 4}, {"Buddy", 8}, {"Extra", 16}, {"Turn", 2}}));
  // Calls are numbered in registration order, a base's first: the same number in every class.
  std::vector<std::string> calls;
  for (const NetCallInfo* c : table.calls) calls.push_back(c->name);
  EXPECT_EQ(calls, (std::vector<std::string>{"CmdAdd", "CmdSteer", "RpcShout", "TargetWhisper"}));
  EXPECT_EQ(NetTable(*TypeRegistry::Instance().find("Tally")).calls, table.calls);
}

// A class whose table nothing has built yet when its first call is sent.
class Fresh : public NetworkBehaviour {
 public:
  void CmdA() {}
  void CmdB() {}
};
NORVO_NETWORK_COMPONENT(Fresh, NetworkBehaviour) { type.commands<&Self::CmdA, &Self::CmdB>(); }

// A call message names a slot: the object's calls in component order.
TEST(ReplicationRegistry, CallSlotsCountTheCallsOfTheComponentsBefore) {
  World w;
  World::Scope scope(w);
  SceneObject* o = w.CreateObject("o");
  auto* id = o->AddComponent<NetworkIdentity>();
  auto* first = o->AddComponent<Tally>();
  auto* second = o->AddComponent<BigTally>();
  auto* fresh = o->AddComponent<Fresh>();
  EXPECT_EQ(id->callSlot(*fresh, *detail::NetCallOf<&Fresh::CmdB>()), 9u);
  const NetClassTable& table = first->netTable();
  EXPECT_EQ(id->callSlot(*first, *table.calls[1]), 1u);
  EXPECT_EQ(id->callSlot(*second, *table.calls[1]), 5u);
  for (uint32_t slot : {1u, 5u, 7u}) {
    const NetworkIdentity::Call call = id->callAt(slot);
    EXPECT_EQ(call.behaviour, slot < 4 ? static_cast<NetworkBehaviour*>(first) : second);
    EXPECT_EQ(call.info, table.calls[slot % 4]);
  }
  EXPECT_EQ(id->callAt(9).info, detail::NetCallOf<&Fresh::CmdB>());
  EXPECT_FALSE(id->callAt(10).info);
}

// What the start-up check says of a setter or call that the registration does not back.
class Unsynced : public NetworkBehaviour {
 public:
  int Plain = 0;
  void CmdLoose() {}
};
// Plain is registered as an ordinary field and CmdLoose not at all, which gives the checks below
// one variable and one call to complain about.
NORVO_NETWORK_COMPONENT(Unsynced, NetworkBehaviour) { type.fields<&Self::Plain>(); }

TEST(ReplicationRegistry, SettersAndCallsOfUnregisteredMembersAreNamed) {
  EXPECT_EQ(detail::SyncVarUseProblem<&Tally::Score>(), "");
  EXPECT_EQ(detail::SyncVarUseProblem<&Unsynced::Plain>(),
            "SetSyncVar on Unsynced::Plain, which is not registered as a synchronised variable of Unsynced");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments. An empty string means there is no problem.
  EXPECT_EQ((detail::NetCallUseProblem<&Tally::CmdAdd, NetCallKind::Cmd>()), "");
  EXPECT_EQ((detail::NetCallUseProblem<&Tally::CmdAdd, NetCallKind::Rpc>()),
            "Rpc Tally::CmdAdd is called, but it is not registered as one");
  EXPECT_EQ((detail::NetCallUseProblem<&Unsynced::CmdLoose, NetCallKind::Cmd>()),
            "Cmd Unsynced::CmdLoose is called, but it is not registered as one");
}

TEST(ReplicationRegistry, AComponentFindsAnIdentityThatCameAfterItLooked) {
  World w;
  World::Scope scope(w);
  SceneObject* o = w.CreateObject("o");
  auto* b = o->AddComponent<Tally>();
  // This first look finds nothing, and that result must not be remembered: the identity added on
  // the next line has to be found.
  EXPECT_EQ(b->identity(), nullptr);
  auto* id = o->AddComponent<NetworkIdentity>();
  EXPECT_EQ(b->identity(), id);
  w.Destroy(id);
  w.Tick(0.02f);
  EXPECT_EQ(b->identity(), nullptr) << "a destroyed identity is not kept";
  EXPECT_FALSE(b->isServer());
}

TEST(ReplicationRegistry, WholeStateHasNoMaskAndUpdatesCarryTheDirtyValuesInOrder) {
  World w;
  World::Scope scope(w);
  SceneObject* o = w.CreateObject("o");
  o->AddComponent<NetworkIdentity>();
  auto* b = o->AddComponent<BigTally>();
  // As an unsigned 32-bit number -1 is 0xffffffff, which takes five bytes when packed seven bits
  // at a time: ff ff ff ff 0f. Level 200 likewise needs two: 0x48 with the continuation bit is c8,
  // then 01.
  b->SetSyncVar<&Tally::Score>(-1);
  b->SetSyncVar<&Tally::Label>("ab");
  b->SetSyncVar<&Tally::Level>(200);
  b->SetSyncVar<&BigTally::Extra>(1.0f);
  // Score as the 32-bit two's complement, Label, Level packed, Buddy none, Extra, Turn identity.
  EXPECT_EQ(Serialise(*b, true), (Bytes{0xff, 0xff, 0xff, 0xff, 0x0f, 0x02, 'a', 'b', 0xc8, 0x01, 0x00, 0x00, 0x00,
                                        0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}));
  b->ClearAllDirtyBits();
  // Set in the reverse of declaration order on purpose: the update must still carry Score before
  // Level.
  b->SetSyncVar<&Tally::Level>(5);
  b->SetSyncVar<&Tally::Score>(3);
  EXPECT_EQ(Serialise(*b, false), (Bytes{0x05, 0x03, 0x05}));  // mask 1|4, then Score, then Level
  b->ClearAllDirtyBits();
  b->SetSyncVar<&BigTally::Turn>(Quat::Euler({0, 90, 0}));
  Bytes update = Serialise(*b, false);  // bit 2: Label and Turn together
  // One byte of mask, three for Label (its length and "ab") and sixteen for the four floats of
  // Turn. Label is sent unchanged because it shares the bit.
  ASSERT_EQ(update.size(), 1u + 3u + 16u);
  EXPECT_EQ(update[0], 0x02);
  EXPECT_EQ(update[1], 0x02);
  // Setting a value to what it already is marks nothing.
  b->ClearAllDirtyBits();
  // Score is already 3 and the bits were cleared just before, so any bit set now would come from
  // this call.
  b->SetSyncVar<&Tally::Score>(3);
  EXPECT_EQ(b->syncVarDirtyBits(), 0u);
}

TEST_F(Replication, SpawnReachesReadyClientsAndLateJoinersWithTheWholeState) {
  startHost();
  join(c1);
  Tally* t = spawnTally("templates/big");
  // Set after the spawn and before the next frame, so the client that is already in must end up
  // with these values and not with those of the template.
  t->SetSyncVar<&Tally::Score>(42);
  t->SetSyncVar<&Tally::Label>("gold");
  const NetId id = t->netId();
  peers.tick(10);
  Tally* early = CopyOn<Tally>(*c1, id);
  ASSERT_TRUE(early);
  EXPECT_EQ(early->Score, 42);
  EXPECT_EQ(early->Label, "gold");
  EXPECT_EQ(CopyOn<BigTally>(*c1, id)->Level, 3);
  EXPECT_EQ(CopyOn<BigTally>(*c1, id)->Score, 0);  // two components of one kind stay apart
  EXPECT_EQ(early->object().templatePath(), "templates/big");
  EXPECT_TRUE(early->object().transform().Find("Arm"));

  // Joins once the values are settled, so this copy can learn them only from the state sent with
  // its spawn.
  join(c2);
  Tally* late = CopyOn<Tally>(*c2, id);
  ASSERT_TRUE(late);
  EXPECT_EQ(late->Score, 42);
  EXPECT_EQ(late->Label, "gold");
  // The joining copy took the whole state as it was: no hook, and it started with it.
  EXPECT_EQ(late->seen, (std::vector<std::string>{"StartClient Score=42 gold"}));
  EXPECT_FALSE(late->hasAuthority());
  EXPECT_TRUE(late->isClient());
  EXPECT_FALSE(late->isServer());

  // Every connection's player object is its own local player on its machine only.
  NetworkIdentity* p1 = peer(c1).clientConnection()->player(0);
  ASSERT_TRUE(p1);
  EXPECT_TRUE(p1->isLocalPlayer());
  EXPECT_TRUE(p1->hasAuthority());
  NetworkIdentity* p1OnC2 = peer(c2).Find(p1->netId());
  ASSERT_TRUE(p1OnC2);
  EXPECT_FALSE(p1OnC2->isLocalPlayer());
  EXPECT_FALSE(p1OnC2->hasAuthority());
  NetworkIdentity* hostPlayer = peer(host).localConnection()->player(0);
  ASSERT_TRUE(hostPlayer);
  EXPECT_EQ(hostPlayer->object().GetComponent<Tally>()->seen,
            (std::vector<std::string>{"StartServer", "StartClient Score=0 ", "StartAuthority", "StartLocalPlayer"}));
}

TEST_F(Replication, HooksRunInTheSetterOnTheHostAndOnArrivalOnClients) {
  startHost();
  join(c1);
  Tally* t = spawnTally();
  peers.tick(10);
  // Clears the start-up entries, so that the hook's entry is all that can be in the list
  // afterwards.
  t->seen.clear();
  t->SetSyncVar<&Tally::Score>(5);
  EXPECT_EQ(t->seen, (std::vector<std::string>{"hook 5"}));  // once: the hook's own setter call is guarded
  EXPECT_EQ(t->Score, 5);
  t->SetSyncVar<&Tally::Label>("x");  // no hook: stored directly everywhere
  peers.tick(10);
  Tally* copy = CopyOn<Tally>(*c1, t->netId());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->Score, 5);
  EXPECT_EQ(copy->Label, "x");
  EXPECT_EQ(Count(copy->seen, "hook 5"), 1);
}

TEST_F(Replication, ObjectReferencesTravelAsNetworkIds) {
  startHost();
  join(c1);
  Tally* a = spawnTally();
  Tally* b = spawnTally();
  // The pointer is valid in the host's world only. On the client it has to become that world's own
  // copy of b, which the last line checks by address.
  a->SetSyncVar<&Tally::Buddy>(Ref<SceneObject>(&b->object()));
  peers.tick(10);
  Tally* copyA = CopyOn<Tally>(*c1, a->netId());
  Tally* copyB = CopyOn<Tally>(*c1, b->netId());
  ASSERT_TRUE(copyA && copyB);
  EXPECT_EQ(copyA->Buddy.get(), &copyB->object());
}

TEST_F(Replication, CommandsRunOnTheServerOnlyForTheOwner) {
  startHost();
  join(c1);
  join(c2);
  LogCapture c2Log(c2->log());
  Tally* mine = peer(c1).clientConnection()->player(0)->object().GetComponent<Tally>();
  mine->Command<&Tally::CmdAdd>(3, "me");
  peers.tick(10);
  Tally* onServer = CopyOn<Tally>(*host, mine->netId());
  EXPECT_EQ(Count(onServer->seen, "CmdAdd 3 me"), 1);
  EXPECT_EQ(mine->Score, 3);
  // A 2-vector arrives as it was sent, a non-finite part included: its user judges the range.
  mine->Command<&Tally::CmdSteer>(Vec2{0.5f, -1});
  mine->Command<&Tally::CmdSteer>(Vec2{std::nanf(""), 2});
  peers.tick(10);
  EXPECT_EQ(Count(onServer->seen, "CmdSteer 0.500000 -1.000000"), 1);
  EXPECT_EQ(Count(onServer->seen, "CmdSteer nan 2.000000"), 1);

  // Someone else's object: the client refuses to send.
  Tally* theirs = CopyOn<Tally>(*c2, mine->netId());
  theirs->Command<&Tally::CmdAdd>(100, "thief");
  EXPECT_EQ(c2Log.count(LogLevel::Warning, "Trying to send command for object without authority."), 1);
  peers.tick(10);
  EXPECT_EQ(onServer->Score, 3);

  // On the host a command called by server code runs at once.
  onServer->Command<&Tally::CmdAdd>(1, "server");
  EXPECT_EQ(onServer->Score, 4);
}

TEST_F(Replication, TheServerDropsAForgedCommandForAnObjectTheSenderDoesNotOwn) {
  startHost();
  join(c1);
  Tally* victim = CopyOn<Tally>(*host, peer(c1).clientConnection()->player(0)->netId());
  LogCapture log(host->log());
  RawEnd& forger = peers.raw();
  forger.t->Connect(Address());
  ASSERT_TRUE(peers.tickUntil([&] { return forger.id != 0; }));
  forger.Send({msgtype::Ready});
  peers.tick(3);
  NetWriter args;
  args.WritePackedInt32(1000);
  args.WriteString("forger");
  forger.Send(Envelope([&](NetWriter& w) {
    CallMsg{msgtype::Command, victim->netId(), 0, args.data()}.Write(w);
  }));
  peers.tick(5);
  EXPECT_EQ(victim->Score, 0);
  EXPECT_EQ(Count(victim->seen, "CmdAdd 1000 forger"), 0);
  bool logged = false;
  for (const std::string& line : log.texts()) logged |= line.find("which it does not own") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(Replication, RpcsReachEveryClientAndTargetRpcsOnlyTheirConnection) {
  startHost();
  join(c1);
  join(c2);
  Tally* t = spawnTally();
  peers.tick(5);
  t->Rpc<&Tally::RpcShout>("hi", Vec3{0, 2, 0});
  // A server connection does not say which world is at its other end. The loop finds c2's by its
  // player: the one c2 knows and regards as its local player.
  NetworkConnection* toC2 = nullptr;
  for (NetworkConnection* c : peer(host).connections())
    if (c->player(0) && peer(c2).Find(c->player(0)->netId()) && peer(c2).Find(c->player(0)->netId())->isLocalPlayer())
      toC2 = c;
  ASSERT_TRUE(toC2);
  t->TargetRpc<&Tally::TargetWhisper>(toC2, 9);
  peers.tick(10);
  const std::string shout = "RpcShout hi " + std::to_string(2.0f);
  EXPECT_EQ(Count(t->seen, shout), 1);  // the host's own client too, through its local link
  EXPECT_EQ(Count(CopyOn<Tally>(*c1, t->netId())->seen, shout), 1);
  EXPECT_EQ(Count(CopyOn<Tally>(*c2, t->netId())->seen, shout), 1);
  EXPECT_EQ(Count(CopyOn<Tally>(*c2, t->netId())->seen, "TargetWhisper 9 from server"), 1);
  EXPECT_EQ(Count(CopyOn<Tally>(*c1, t->netId())->seen, "TargetWhisper 9 from server"), 0);
  // The host's own client is not the target either, so it must not see the call.
  EXPECT_EQ(Count(t->seen, "TargetWhisper 9 from server"), 0);

  // An RPC called on a client goes nowhere.
  CopyOn<Tally>(*c1, t->netId())->Rpc<&Tally::RpcShout>("no", Vec3{});
  peers.tick(5);
  EXPECT_EQ(Count(t->seen, "RpcShout no " + std::to_string(0.0f)), 0);
}

// A dedicated server has no client of its own, yet what an RPC carries must happen there too
// (a relayed shot is cast on the server; only its cast changes HP): it runs each RPC once itself.
TEST_F(Replication, ADedicatedServerRunsItsOwnRpcsOnceAsAHostsClientDoes) {
  // Starts the server alone, without the local client a host has, so the entry counted on t below
  // cannot have come over a local link.
  ASSERT_TRUE(peer(host).StartServer(Address()));
  peers.tick(2);
  join(c1);
  Tally* t = spawnTally();
  peers.tick(5);
  t->Rpc<&Tally::RpcShout>("hi", Vec3{0, 2, 0});
  peers.tick(10);
  const std::string shout = "RpcShout hi " + std::to_string(2.0f);
  EXPECT_EQ(Count(t->seen, shout), 1);
  EXPECT_EQ(Count(CopyOn<Tally>(*c1, t->netId())->seen, shout), 1);
}

TEST_F(Replication, DestroyReachesEveryMachine) {
  startHost();
  join(c1);
  Tally* t = spawnTally();
  const NetId id = t->netId();
  peers.tick(10);
  Tally* copy = CopyOn<Tally>(*c1, id);
  ASSERT_TRUE(copy);
  // The copy is about to be destroyed, which would leave the plain pointer dangling. The Ref can
  // still be asked afterwards and then reads as empty.
  Ref<Tally> copyRef(copy);
  peer(host).Destroy(&t->object());
  peers.tick(10);
  EXPECT_FALSE(peer(c1).Find(id));
  EXPECT_FALSE(copyRef);
  EXPECT_FALSE(peer(host).Find(id));
}

TEST_F(Replication, ASceneChangeKeepsObjectsMarkedToSurviveAndSpawnsTheNewScenesObjects) {
  startHost();
  join(c1);
  Tally* kept = spawnTally();
  Tally* dropped = spawnTally();
  // Each world loads the new scene by itself, so the mark is set here for the server's object and
  // again below for the client's copy.
  host->DontDestroyOnLoad(&kept->object());
  kept->SetSyncVar<&Tally::Label>("kept");
  peers.tick(10);
  Tally* keptCopy = CopyOn<Tally>(*c1, kept->netId());
  c1->DontDestroyOnLoad(&keptCopy->object());
  const NetId keptId = kept->netId(), droppedId = dropped->netId();

  peer(host).ServerChangeScene("arena");
  ASSERT_TRUE(peers.tickUntil([&] { return c1->scenes().activeSceneName() == "arena" && allReady(); }));
  peers.tick(10);
  EXPECT_EQ(host->scenes().activeSceneName(), "arena");
  // Compares addresses: the same copy must have lived through the change, not been replaced by a
  // new one with the same id.
  EXPECT_EQ(CopyOn<Tally>(*c1, keptId), keptCopy);
  EXPECT_EQ(keptCopy->Label, "kept");
  // The label is empty in this entry although "kept" was set before the first frame: it was set
  // after the spawn and so arrived as a later update.
  EXPECT_EQ(Count(keptCopy->seen, "StartClient Score=0 "), 1);  // not started twice
  EXPECT_FALSE(peer(c1).Find(droppedId));
  EXPECT_FALSE(peer(host).Find(droppedId));

  // The scene's own networked objects: the same ids on both machines, active once spawned.
  SceneObject* gate = c1->Find("Gate");
  ASSERT_TRUE(gate);
  NetworkIdentity* gateId = gate->GetComponent<NetworkIdentity>();
  // An id of 0 means not spawned, so this shows that the server's spawn has reached the client's
  // own scene object.
  EXPECT_NE(gateId->netId(), 0u);
  EXPECT_EQ(gateId->sceneId(), host->Find("Gate")->GetComponent<NetworkIdentity>()->sceneId());
  EXPECT_EQ(gate->GetComponent<Tally>()->Score, 7);
  EXPECT_TRUE(c1->Find("Tower"));
  // The players came along: ready and still owned.
  EXPECT_TRUE(peer(c1).clientConnection()->player(0));
}

TEST_F(Replication, AClientKeepsSceneObjectsInactiveUntilTheirSpawnArrives) {
  startHost();
  join(c1);
  // The client loads the scene by itself, with no server behind it for these objects.
  data.scene("solo", R"({"objects": [{"name": "Gate", "components": [{"type": "NetworkIdentity"}, {"type": "Tally"}]}]})");
  c1->scenes().LoadScene("solo");
  peers.tick(2);
  // Find passes over inactive objects while the search below includes them. Together they show
  // that the gate was loaded but is switched off.
  EXPECT_FALSE(c1->Find("Gate"));
  EXPECT_TRUE(c1->FindObjectOfType<Tally>(true));
}

TEST_F(Replication, CustomMessagesReachTheHandlerOfTheirConnection) {
  startHost();
  join(c1);
  int kicks = 0;
  std::string said;
  peer(c1).clientConnection()->RegisterHandler(48, [&](NetworkMessage& m) {
    EXPECT_TRUE(m.reader.Finished());  // an empty body
    ++kicks;
  });
  // Handlers belong to a single connection, so the server has to register on each one it wants to
  // hear.
  for (NetworkConnection* c : peer(host).connections())
    c->RegisterHandler(50, [&](NetworkMessage& m) { m.reader.ReadString(said); });
  for (NetworkConnection* c : peer(host).connections()) {
    if (c->isLocal()) continue;
    EXPECT_TRUE(c->Send(48));
  }
  peer(c1).clientConnection()->Send(50, [](NetWriter& w) { w.WriteString("hello"); });
  // Refused at the sender: the result is false and nothing is sent.
  EXPECT_FALSE(peer(c1).clientConnection()->Send(msgtype::Spawn));  // the layer's types are not the game's
  peers.tick(5);
  EXPECT_EQ(kicks, 1);
  EXPECT_EQ(said, "hello");
  // The host's own client has handlers of its own too.
  int hostKicks = 0;
  // The host's link to itself has two ends. The handler sits on the client's end, and the message
  // is sent from the server's end, localConnection().
  peer(host).clientConnection()->RegisterHandler(48, [&](NetworkMessage&) { ++hostKicks; });
  peer(host).localConnection()->Send(48);
  peers.tick(2);
  EXPECT_EQ(hostKicks, 1);
}

TEST_F(Replication, MalformedMessagesFromAClientAreDroppedAndItsSenderDisconnected) {
  startHost();
  join(c1);
  const NetId id = peer(c1).clientConnection()->player(0)->netId();
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Each entry breaks a different rule of the format. For example, 80 80 04 decodes to 4 << 14 =
  // 65536, one more than 16 bits hold, and 80 00 spends two bytes on a zero that fits in one.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"type 0", {0x00}},
      {"type past 16 bits", {0x80, 0x80, 0x04}},
      {"a server's message", {msgtype::Spawn, 0x01}},
      {"truncated command", {msgtype::Command, static_cast<uint8_t>(id)}},
      {"ready with a trailing byte", {msgtype::Ready, 0x00}},
      {"overlong varint", {msgtype::Command, 0x80, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh connection, because the server is expected to close it. The wait
    // below allows 50 frames, one second on the hub's clock.
    RawEnd& raw = peers.raw();
    raw.t->Connect(Address());
    ASSERT_TRUE(peers.tickUntil([&] { return raw.id != 0; }));
    raw.Send(c.bytes);
    EXPECT_TRUE(peers.tickUntil([&] { return raw.disconnected(); }, 50));
  }
  // The server and its honest client carry on.
  Tally* mine = peer(c1).clientConnection()->player(0)->object().GetComponent<Tally>();
  mine->Command<&Tally::CmdAdd>(2, "still");
  peers.tick(10);
  EXPECT_EQ(mine->Score, 2);
}

TEST_F(Replication, MalformedArgumentsOfAnOwnedCommandAreNotRunAndTheSenderIsDisconnected) {
  startHost();
  join(c1);
  Ref<Tally> onServer(CopyOn<Tally>(*host, peer(c1).clientConnection()->player(0)->netId()));
  const uint32_t cmd = 0;  // CmdAdd
  const int connId = onServer->connectionToClient()->connectionId;
  LogCapture log(host->log());
  // The owner's own connection sends bytes its code would never write.
  NetWriter args;
  args.WritePackedInt32(5);  // the string is missing
  peer(c1).clientConnection()->SendBytes(
      Envelope([&](NetWriter& w) { CallMsg{msgtype::Command, onServer->netId(), cmd, args.data()}.Write(w); }));
  EXPECT_TRUE(peers.tickUntil([&] { return log.count("Dropped a message from connection " + std::to_string(connId) +
                                                     ": malformed arguments of CmdAdd") == 1; }));
  if (onServer) {
    EXPECT_EQ(Count(onServer->seen, "CmdAdd 5 "), 0);
  }
  EXPECT_TRUE(peers.tickUntil([&] { return !peer(c1).isClient(); }));
  EXPECT_FALSE(onServer);  // its player went with the connection
}

// An owner's command naming a slot its object lacks, or one that is not a command, is dropped
// with a log line; the connection stays and its real commands still run.
TEST_F(Replication, ACommandNamingNoCommandOfItsObjectIsDroppedAndTheSenderKept) {
  startHost();
  join(c1);
  Ref<Tally> onServer(CopyOn<Tally>(*host, peer(c1).clientConnection()->player(0)->netId()));
  LogCapture log(host->log());
  NetWriter args;
  args.WritePackedInt32(5);
  args.WriteString("x");
  for (const uint32_t slot : {2u, 3u, 4u, 1000u, 0xffffffffu}) {  // an RPC, a target RPC, past the end
    peer(c1).clientConnection()->SendBytes(
        Envelope([&](NetWriter& w) { CallMsg{msgtype::Command, onServer->netId(), slot, args.data()}.Write(w); }));
  }
  peers.tick(5);
  int dropped = 0;
  for (const std::string& line : log.texts()) dropped += line.find("is not a command of object") != std::string::npos;
  EXPECT_EQ(dropped, 5);
  ASSERT_TRUE(onServer);
  EXPECT_EQ(Count(onServer->seen, "CmdAdd 5 x"), 0);
  peer(c1).clientConnection()->player(0)->object().GetComponent<Tally>()->Command<&Tally::CmdAdd>(1, "real");
  peers.tick(5);
  EXPECT_EQ(Count(onServer->seen, "CmdAdd 1 real"), 1);
}

TEST_F(Replication, MalformedMessagesFromTheServerAreDroppedByTheClient) {
  // A fake server that speaks raw bytes to a real client.
  RawEnd& server = peers.raw();
  ASSERT_TRUE(server.t->Listen(Address(7000)));
  ASSERT_TRUE(peer(c1).StartClient(Address(7000)));
  ASSERT_TRUE(peers.tickUntil([&] { return server.id != 0 && peer(c1).clientConnection(); }));
  server.Send(Envelope([](NetWriter& w) { SceneChangeMsg{"lobby"}.Write(w); }));
  ASSERT_TRUE(peers.tickUntil([&] { return peer(c1).clientConnection()->isReady; }));
  LogCapture log(c1->log());
  const uint32_t tally = TemplateIdOf("templates/tally");
  auto spawn = [&](NetId id, Bytes state) {
    return Envelope([&](NetWriter& w) {
      SpawnMsg m;
      m.netId = id;
      m.sourceId = tally;
      m.state = state;
      m.Write(w);
    });
  };
  const std::vector<Bytes> hostile = {
      spawn(5, {0x00, 0x05, 0x01}),                       // a block longer than the message
      spawn(6, {0x09, 0x01, 0x00}),                       // component 9 does not exist
      spawn(7, {0x00, 0x01, 0x01}),                       // the whole state cut short
      spawn(8, {0x00, 0x06, 0x01, 0x01, 'a', 0x01, 0x00, 0x00, 0x00}),  // a stray byte after the state
      {msgtype::SyncVars, 0x63, 0x00, 0x01, 0x01},        // unknown object
      {msgtype::Rpc, 0x63},                               // truncated
      {msgtype::SceneChange, 0x00},                       // empty scene name
      {msgtype::Command, 0x01, 0x00, 0x00},               // a client's message
  };
  for (const Bytes& b : hostile) server.Send(b);
  peers.tick(5);
  EXPECT_TRUE(peer(c1).spawned().empty());
  EXPECT_FALSE(c1->FindObjectOfType<Tally>(true));
  EXPECT_GE(static_cast<int>(log.lines().size()), static_cast<int>(hostile.size()));
  // A well-formed spawn still works afterwards, with a level above 255 refused as a byte.
  server.Send(spawn(9, {0x00, 0x05, 0x04, 0x00, 0x80, 0x02, 0x00}));
  peers.tick(3);
  EXPECT_TRUE(peer(c1).spawned().empty());
  server.Send(spawn(9, {0x00, 0x04, 0x04, 0x00, 0x02, 0x00}));
  peers.tick(3);
  ASSERT_TRUE(CopyOn<Tally>(*c1, 9));
  EXPECT_EQ(CopyOn<Tally>(*c1, 9)->Score, 4);
  EXPECT_EQ(CopyOn<Tally>(*c1, 9)->Level, 2);
  // Calls on it naming a slot it lacks or one of another kind are dropped; the real one runs.
  NetWriter shout;
  shout.WriteString("hi");
  shout.WriteVec3({0, 2, 0});
  auto call = [&](MsgType type, uint32_t slot) {
    return Envelope([&](NetWriter& w) { CallMsg{type, 9, slot, shout.data()}.Write(w); });
  };
  log.clear();
  for (const Bytes& b : {call(msgtype::Rpc, 4), call(msgtype::Rpc, 0), call(msgtype::TargetRpc, 2),
                         call(msgtype::Rpc, 0xffffffffu)})
    server.Send(b);
  server.Send(call(msgtype::Rpc, 2));
  peers.tick(3);
  int unknown = 0;
  for (const std::string& line : log.texts()) unknown += line.find("is not known on object 9") != std::string::npos;
  EXPECT_EQ(unknown, 4);
  EXPECT_EQ(CopyOn<Tally>(*c1, 9)->seen.back(), "RpcShout hi 2.000000");
  EXPECT_TRUE(peer(c1).isClient());
}

TEST_F(Replication, TransformsSettleOverALossyReorderingChannel) {
  // Set before the host starts, so joining and spawning have to get through the losses as well.
  peers.hub.SetConditions({.latency = 0.03, .jitter = 0.02, .loss = 0.3, .reorder = 0.3});
  startHost();
  join(c1);
  Tally* t = spawnTally("templates/big");
  const NetId id = t->netId();
  peers.tick(10);
  // One step of 0.2 per frame for 50 frames ends at x = 10, the position the copy is compared
  // with.
  for (int i = 1; i <= 50; ++i) {
    t->transform().setPosition({i * 0.2f, 0, 0});
    peers.tick();
  }
  peers.tick(250);  // the motion has stopped: the copy must arrive at the last pose
  Tally* copy = CopyOn<Tally>(*c1, id);
  ASSERT_TRUE(copy);
  EXPECT_NEAR(copy->transform().position().x, 10.0f, 0.05f);
  // A disabled component stops following.
  copy->object().GetComponent<NetworkTransform>()->SetEnabled(false);
  t->transform().setPosition({-5, 0, 0});
  peers.tick(100);
  EXPECT_NEAR(copy->transform().position().x, 10.0f, 0.05f);
}

TEST_F(Replication, AnOwnersTransformReachesTheServerAndTheOtherClients) {
  startHost();
  join(c1);
  join(c2);
  SceneObject* o;
  {
    World::Scope scope(*host);
    o = host->Instantiate(*host->templates().Load("templates/big"));
  }
  NetworkConnection* toC1 = nullptr;
  for (NetworkConnection* c : peer(host).connections())
    if (!c->isLocal() && c->player(0) && peer(c1).Find(c->player(0)->netId())->isLocalPlayer()) toC1 = c;
  ASSERT_TRUE(toC1);
  // Naming c1's connection as owner gives that client authority, so its own moves count and travel
  // up to the server.
  ASSERT_TRUE(peer(host).Spawn(o, toC1));
  const NetId id = o->GetComponent<NetworkIdentity>()->netId();
  peers.tick(10);
  SceneObject* mine = &peer(c1).Find(id)->object();
  EXPECT_TRUE(peer(c1).Find(id)->hasAuthority());
  mine->transform().setPosition({0, 0, 3});
  peers.tick(60);
  EXPECT_NEAR(o->transform().position().z, 3.0f, 1e-4f);
  // The pose reaches c2 by way of the server, one step further than the check above, and is given
  // a wider tolerance.
  EXPECT_NEAR(peer(c2).Find(id)->transform().position().z, 3.0f, 0.01f);
}

TEST_F(Replication, ByteCountersComeFromTheTransport) {
  startHost();
  join(c1);
  // Taken after the join, so that subtracting it leaves the traffic of the new object alone.
  const TransportCounters before = peer(c1).counters();
  Tally* t = spawnTally();
  t->SetSyncVar<&Tally::Label>(std::string(100, 'x'));
  peers.tick(10);
  const TransportCounters after = peer(c1).counters();
  // The label alone is 100 characters, and its message needs further bytes around it, hence
  // strictly more than 100.
  EXPECT_GT(after.userBytesIn - before.userBytesIn, 100u);
  EXPECT_GE(after.bytesIn - before.bytesIn, after.userBytesIn - before.userBytesIn);
}

TEST_F(Replication, ADisconnectedClientsPlayerIsDestroyedOnTheServer) {
  startHost();
  join(c1);
  // Read before the client stops, while its connection and player can still be asked.
  const NetId id = peer(c1).clientConnection()->player(0)->netId();
  peer(c1).StopClient();
  ASSERT_TRUE(peers.tickUntil([&] { return !peer(host).Find(id); }));
  EXPECT_TRUE(peer(c1).spawned().empty());
  // The one left is the host's connection to itself.
  EXPECT_EQ(peer(host).connections().size(), 1u);
}

}  // namespace
}  // namespace norvo::testing
