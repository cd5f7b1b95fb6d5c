// Damageable things between a host and clients: damage on the server only, one death for all,
// dead bodies, respawn, removal; and the dead body coming to rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../platform/replication/net_harness.h"
#include "../support/test_data.h"
#include "characters/damage_base.h"
#include "characters/damage_manager.h"
#include "characters/ragdoll_replace.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

namespace norvo::testing {

// The game's damageable thing, with what happened to it written down.
class CountingDamage : public DamageManager {
 public:
  // Entries stand in call order and belong to this one copy, so each machine's copy of a thing has
  // its own list.
  std::vector<std::string> events;
  void OnThisThingDead() override { events.push_back("dead"); }
  // The tests compare this text whole: killer 7 on a thing whose NetID is -1 reads "killed 7 -1
  // Kill". A change of wording or spacing here must be made in the expectations too.
  void OnKilled(int killer, int me, std::string killtype) override {
    events.push_back("killed " + std::to_string(killer) + " " + std::to_string(me) + " " + killtype);
  }
  // The base runs first, so the entry is written once the base's own respawn work is done.
  void OnRespawn() override {
    DamageManager::OnRespawn();
    events.push_back("respawn");
  }
  // Written outside the component, which is gone by the time anyone looks.
  static inline std::vector<std::string> removals;
  // The list is static and shared by every world in the process, so each entry starts with the
  // world's name to tell the host's removal from a client's. Tests clear it just before the
  // removal they look at, since entries from earlier ones stay in it.
  void OnDestroyed() override { removals.push_back(world().name() + " " + std::to_string(netId())); }
  void Respawn() { events.push_back("message Respawn"); }
};
// Registering Respawn lets it be called by its name as a message. It writes a different entry from
// OnRespawn, so a test can tell the two routes apart and count each.
NORVO_NETWORK_COMPONENT(CountingDamage, DamageManager) { type.methods<&Self::Respawn>(); }

namespace {

int Count(const std::vector<std::string>& v, const std::string& s) {
  return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// Counts only parentless objects, so a part of that name deeper in a hierarchy does not count as
// another body.
int DeadBodies(World& w) {
  int n = 0;
  for (SceneObject* o : w.objects()) n += o->name == "DeadThing" && !o->transform().parent();
  return n;
}

// The shipped test templates, with the thing's component swapped for the counting one.
void CopyTemplates(const TestData& data) {
  for (const char* name : {"damage_thing", "damage_thing_dead"}) {
    std::ifstream in(std::string(NORVO_DATA_DIR) + "/templates/test/" + name + ".json");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    // The match is exact, down to the single space after the colon, and only the first occurrence
    // is swapped. A template without it is copied unchanged.
    const std::string from = "\"type\": \"DamageManager\"";
    if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), "\"type\": \"CountingDamage\"");
    data.write(std::string("templates/test/") + name + ".json", s);
  }
}

// Each connection plays a damageable thing.
class ThingPlayers : public NetworkEvents {
 public:
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    SceneObject* player = w.Instantiate(*w.templates().Load("templates/test/damage_thing"));
    // The connection's id becomes the thing's NetID before the player is handed over. Things made
    // by spawnThing get no such id and keep -1.
    player->GetComponent<DamageManager>()->SetSyncVar<&DamageManager::NetID>(conn.connectionId);
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }
};

// One host and two clients, each in its own world. The constructor starts only the host; a client
// takes part once a test calls join on it, so tests about the server alone run with no client
// connected.
struct Damage : ::testing::Test {
  Damage() {
    CopyTemplates(data);
    data.scene("level", R"({"objects": [{"name": "Ground"}]})");
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/damage_thing");
    }
    Peers::peer(*host).SetListener(&players);
    EXPECT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
  }
  NetworkPeer& peer(World* w) { return Peers::peer(*w); }
  void join(World* w) {
    ASSERT_TRUE(peer(w).StartClient(Address()));
    // Waits for both ends: the client must have its player object, and every connection the host
    // holds must be ready, including those of clients that joined earlier. A failed assertion here
    // leaves join only, not the test that called it.
    ASSERT_TRUE(peers.tickUntil([&] {
      auto* conn = peer(w).clientConnection();
      if (!conn || !conn->player(0)) return false;
      for (NetworkConnection* c : peer(host).connections())
        if (!c->isReady) return false;
      return true;
    }));
  }
  // A thing the server spawns, owned by nobody (a box, an AI).
  CountingDamage* spawnThing(uint8_t hp = 100, uint8_t team = 0) {
    World::Scope scope(*host);
    SceneObject* o = host->Instantiate(*host->templates().Load("templates/test/damage_thing"), Vec3{2, 0, 3},
                                       Quat::Euler({0, 90, 0}));
    auto* d = o->GetComponent<CountingDamage>();
    // HP above HPmax is cut back each frame, so the maximum has to rise first: a thing asked for
    // with 255 would otherwise drop to 100 at the next tick. A lower hp leaves the maximum alone.
    if (hp > d->HPmax) d->HPmax = hp;
    d->SetSyncVar<&DamageManager::HP>(hp);
    d->SetSyncVar<&DamageManager::Team>(team);
    // Spawned last, so HP and team already have their values when the thing goes out to the
    // clients.
    EXPECT_TRUE(peer(host).Spawn(o));
    return d;
  }
  void hit(CountingDamage* d, uint8_t damage, int attacker = 7, uint8_t team = 0, Vec3 dir = {1, 0, 0}) {
    // The scope is the world of the copy that is hit, so the same helper can strike the server's
    // thing or a client's copy. The default attacker team 0 hurts things of any team.
    World::Scope scope(d->world());
    d->ApplyDamage(damage, dir, attacker, team);
  }
  // A world without a copy is left out, so the length tells how many machines have the thing. A
  // loop over an empty result checks nothing, hence the size check where the number matters.
  std::vector<CountingDamage*> copies(NetId id) {
    std::vector<CountingDamage*> out;
    for (World* w : {host, c1, c2})
      if (auto* c = CopyOn<CountingDamage>(*w, id)) out.push_back(c);
    return out;
  }

  // Must stay above peers, which is built from this directory; members are initialised in the
  // order they are declared.
  TestData data;
  Peers peers{data.dir()};
  World* host;
  World* c1;
  World* c2;
  ThingPlayers players;
};

TEST_F(Damage, ADeathIsAnnouncedOnceToEveryMachineAndEachShowsOneDeadBody) {
  join(c1);
  join(c2);
  CountingDamage* d = spawnThing(20);
  const NetId id = d->netId();
  peers.tick(10);
  hit(d, 30, 7);
  hit(d, 30, 8);  // already dead: no second announcement
  peers.tick(10);
  const std::string kill = "killed 8 -1 Kill";  // LastHitByID is the last attacker, NetID -1: nobody's
  auto all = copies(id);
  ASSERT_EQ(all.size(), 3u);
  for (CountingDamage* c : all) {
    SCOPED_TRACE(c->world().name());
    EXPECT_EQ(c->HP, 0);
    EXPECT_FALSE(c->IsAlive);
    EXPECT_EQ(c->LastHitByID, 8);
    EXPECT_EQ(Count(c->events, "dead"), 1);
    EXPECT_EQ(Count(c->events, "killed 7 -1 Kill"), 1);
    // Both hits land before the next tick, yet the announcement names 7 on every machine: the
    // killer is settled by the hit that kills, while LastHitByID goes on to 8.
    EXPECT_EQ(Count(c->events, kill), 0);
    EXPECT_EQ(DeadBodies(c->world()), 1);
    // Disabled: the children are hidden and the renderers off.
    EXPECT_FALSE(c->transform().Find("Body")->object().activeSelf());
    EXPECT_FALSE(c->object().GetComponent<MeshRenderer>()->enabled());
  }
}

TEST_F(Damage, TheServerAloneAppliesDamageByTheRules) {
  struct Case {
    const char* what;
    uint8_t hp, team, damage, attackerTeam;
    bool battle;  // a game manager is present and the battle has begun
    uint8_t hpAfter;
    // -1 means no attacker was recorded. A hit spared for its team still records attacker 7; one
    // before the battle records nothing.
    int lastHitAfter;
    int deaths;
  };
  const std::vector<Case> cases = {
      {"255 on 255 kills", 255, 0, 255, 0, true, 0, 7, 1},
      {"30 on 20 kills", 20, 0, 30, 0, true, 0, 7, 1},
      {"0 changes only the last attacker", 100, 0, 0, 0, true, 100, 7, 0},
      {"same team is spared", 100, 2, 40, 2, true, 100, 7, 0},
      {"team 0 always hurts", 100, 2, 40, 0, true, 60, 7, 0},
      {"another team hurts", 100, 2, 40, 1, true, 60, 7, 0},
      {"a target of team 0 is hurt by any team", 100, 0, 40, 3, true, 60, 7, 0},
      {"before the battle nothing happens", 100, 0, 40, 0, false, 100, -1, 0},
  };
  // The fixture makes no game manager, and damage applies without one; the battle flag can hold
  // damage back only once a manager is present.
  SceneObject* managers = host->CreateObject("Managers");
  auto* game = managers->AddComponent<GameManager>();
  host->local<Norvo>().gameManager = Ref<GameManager>(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game->IsBattleStart = c.battle;
    CountingDamage* d = spawnThing(c.hp, c.team);
    hit(d, c.damage, 7, c.attackerTeam);
    peers.tick(2);
    EXPECT_EQ(d->HP, c.hpAfter);
    EXPECT_EQ(d->LastHitByID, c.lastHitAfter);
    EXPECT_EQ(Count(d->events, "dead"), c.deaths);
  }
}

TEST_F(Damage, AHitOnADeadThingChangesOnlyTheAttackerAndDirection) {
  CountingDamage* d = spawnThing(10);
  hit(d, 10, 1);
  peers.tick(2);
  hit(d, 50, 2, 0, {0, 0, 1});
  peers.tick(2);
  EXPECT_EQ(d->HP, 0);
  EXPECT_EQ(d->LastHitByID, 2);
  EXPECT_EQ(d->directionHit, (Vec3{0, 0, 1}));
  EXPECT_EQ(d->lastHP, 0);
  EXPECT_EQ(Count(d->events, "dead"), 1);
  EXPECT_EQ(DeadBodies(*host), 1);
}

TEST_F(Damage, DamageOnAClientChangesNothingButItsDirection) {
  join(c1);
  CountingDamage* d = spawnThing(50);
  peers.tick(10);
  CountingDamage* copy = CopyOn<CountingDamage>(*c1, d->netId());
  hit(copy, 40, 3, 0, {0, 1, 0});
  peers.tick(10);
  EXPECT_EQ(d->HP, 50);
  EXPECT_EQ(copy->HP, 50);
  EXPECT_EQ(copy->directionHit, (Vec3{0, 1, 0}));
  // Still the starting value: the client's hit never reached the server, not even as a last
  // attacker.
  EXPECT_EQ(d->LastHitByID, -1);
}

TEST_F(Damage, DirectDamageByMessageNameIsApplyDamage) {
  CountingDamage* d = spawnThing(50);
  DamagePackage pack;
  pack.Damage = 20;
  pack.ID = 4;
  pack.Direction = {0, 0, -1};
  {
    World::Scope scope(*host);
    d->object().SendMessage("DirectDamage", {pack});
  }
  // Checked without a tick, because the message is handled before SendMessage returns: 50 - 20 =
  // 30.
  EXPECT_EQ(d->HP, 30);
  EXPECT_EQ(d->LastHitByID, 4);
}

TEST_F(Damage, TheDeadBodyTakesThePoseOfItsNamesakesAndTheHitImpulse) {
  CountingDamage* d = spawnThing(10);
  d->DestroyOnDead = false;
  hit(d, 10, 1, 0, {1, 0, 0});
  SceneObject* body = nullptr;
  // No tick has passed since the hit, so the body is made within the damage call itself. The thing
  // stands at (2, 0, 3) turned by 90 degrees, so a body left at the origin or unturned would fail
  // the comparisons below.
  for (SceneObject* o : host->objects())
    if (o->name == "DeadThing") body = o;
  ASSERT_TRUE(body);
  for (const char* part : {"Body", "Body/Head", "Arm"}) {
    SCOPED_TRACE(part);
    Transform* alive = d->transform().Find(part);
    Transform* dead = body->transform().Find(part);
    EXPECT_LT(Distance(alive->position(), dead->position()), 1e-4f);
    EXPECT_LT(Angle(alive->rotation(), dead->rotation()), 0.01f);
  }
  EXPECT_LT(Distance(body->transform().position(), d->transform().position()), 1e-4f);
  // A part without a namesake keeps its own place.
  EXPECT_EQ(body->transform().Find("Extra")->localPosition(), (Vec3{9, 9, 9}));
  Rigidbody* rb = body->transform().Find("Body")->object().GetComponent<Rigidbody>();
  ASSERT_TRUE(rb);
  // Read before any physics step, so this is the bare push along the hit direction, with no
  // gravity or friction in it yet.
  EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-3f);
}

TEST_F(Damage, DeadBodiesLiveTheirLifetimeAndThreeSecondsWhenTheyDieByLifetime) {
  CountingDamage* shortLived = spawnThing(10);
  shortLived->dieByLifeTime = true;
  shortLived->DestroyOnDead = false;
  CountingDamage* longLived = spawnThing(10);
  longLived->DestroyOnDead = false;
  longLived->transform().setPosition({50, 0, 0});
  hit(shortLived, 10);
  hit(longLived, 10);
  EXPECT_EQ(shortLived->DeadReplaceLifeTime, 3.0f);
  EXPECT_EQ(longLived->DeadReplaceLifeTime, 10.0f);
  EXPECT_EQ(DeadBodies(*host), 2);
  // A frame is 0.02 s, so the three waits end at 140, 160 and 510 frames: 2.8 s, 3.2 s and 10.2 s
  // after the deaths, on either side of the 3 s and 10 s lifetimes.
  peers.tick(140);  // 2.8 s
  EXPECT_EQ(DeadBodies(*host), 2);
  peers.tick(20);  // 3.2 s
  EXPECT_EQ(DeadBodies(*host), 1);
  peers.tick(350);  // past 10 s
  EXPECT_EQ(DeadBodies(*host), 0);
}

TEST_F(Damage, AThingIsDestroyedEverywhereFiveSecondsAfterItsDeath) {
  join(c1);
  CountingDamage* d = spawnThing(10);
  const NetId id = d->netId();
  peers.tick(5);
  // A Ref turns false when its object is destroyed, so it can be tested afterwards where a raw
  // pointer would dangle.
  Ref<CountingDamage> onClient(CopyOn<CountingDamage>(*c1, id));
  hit(d, 10);
  peers.tick(240);  // 4.8 s
  EXPECT_TRUE(peer(host).Find(id));
  EXPECT_TRUE(onClient);
  // Ends at 5.4 s, which leaves 0.4 s past the limit for the removal to reach the client.
  peers.tick(30);
  EXPECT_FALSE(peer(host).Find(id));
  EXPECT_FALSE(onClient);
  EXPECT_FALSE(peer(c1).Find(id));
}

TEST_F(Damage, AClientJoiningWhileTheThingIsDeadSeesItDisabledWithoutADeadBody) {
  CountingDamage* d = spawnThing(10);
  // Keeps the dead thing on the server, so there is still something for the late client to be
  // shown.
  d->DestroyOnDead = false;
  hit(d, 10);
  peers.tick(5);
  join(c1);
  peers.tick(5);
  CountingDamage* copy = CopyOn<CountingDamage>(*c1, d->netId());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->HP, 0);
  EXPECT_FALSE(copy->IsAlive);
  EXPECT_FALSE(copy->transform().Find("Body")->object().activeSelf());
  EXPECT_EQ(DeadBodies(*c1), 0);
}

TEST_F(Damage, TheOwnerRespawnsItsThingAndEveryMachineRevivesIt) {
  join(c1);
  join(c2);
  DamageManager* mine = peer(c1).clientConnection()->player(0)->object().GetComponent<DamageManager>();
  const NetId id = mine->netId();
  CountingDamage* onServer = CopyOn<CountingDamage>(*host, id);
  onServer->DestroyOnDead = false;
  hit(onServer, 100, 9);
  peers.tick(10);
  for (CountingDamage* c : copies(id)) EXPECT_FALSE(c->IsAlive);

  LogCapture ownerLog(c1->log()), otherLog(c2->log());
  // Someone else's thing: refused on that machine.
  CopyOn<CountingDamage>(*c2, id)->ReSpawn(1);
  EXPECT_EQ(otherLog.count(LogLevel::Warning, "Trying to send command for object without authority."), 1);
  mine->ReSpawn(uint8_t{2}, 0);
  peers.tick(10);
  for (CountingDamage* c : copies(id)) {
    SCOPED_TRACE(c->world().name());
    EXPECT_EQ(c->HP, 100);
    EXPECT_EQ(c->Team, 2);
    EXPECT_TRUE(c->IsAlive);
    EXPECT_FALSE(c->alreadyDead);
    EXPECT_TRUE(c->transform().Find("Body")->object().activeSelf());
    EXPECT_TRUE(c->object().GetComponent<MeshRenderer>()->enabled());
    EXPECT_EQ(Count(c->events, "respawn"), 1);
    EXPECT_EQ(Count(c->events, "message Respawn"), 1);
  }
  // This line is logged on the owner's machine alone, although every copy is revived.
  EXPECT_EQ(ownerLog.count("RPC respawn"), 1);
  EXPECT_EQ(otherLog.count("RPC respawn"), 0);
  // The next death shows a body again.
  hit(onServer, 100, 9);
  peers.tick(10);
  // The first body is still within its lifetime, so the second death brings the count to two. It
  // also shows that the respawn cleared alreadyDead, without which a death is not shown again.
  EXPECT_EQ(DeadBodies(*c2), 2);
}

TEST_F(Damage, HPAboveItsMaximumIsCutBackEachFrame) {
  join(c1);
  CountingDamage* d = spawnThing();
  // Set directly, past spawnThing, so HPmax stays at 100 and the next frame cuts 180 back to it;
  // the client receives the cut value.
  d->SetSyncVar<&DamageManager::HP>(180);
  peers.tick(10);
  EXPECT_EQ(d->HP, 100);
  EXPECT_EQ(CopyOn<CountingDamage>(*c1, d->netId())->HP, 100);
}

TEST_F(Damage, RemovalTellsTheThingUnlessTheApplicationIsQuitting) {
  join(c1);
  CountingDamage* a = spawnThing();
  peers.tick(5);
  const NetId id = a->netId();
  Ref<CountingDamage> copy(CopyOn<CountingDamage>(*c1, id));
  CountingDamage::removals.clear();
  peer(host).Destroy(&a->object());
  peers.tick(5);
  EXPECT_FALSE(copy);
  // The order matters in this comparison: the host destroys its object first, and the client
  // follows when the message arrives.
  EXPECT_EQ(CountingDamage::removals,
            (std::vector<std::string>{"host " + std::to_string(id), "c1 " + std::to_string(id)}));

  CountingDamage* b = spawnThing(10);
  host->Quit();
  EXPECT_TRUE(b->isQuitting);
  hit(b, 10);
  EXPECT_EQ(DeadBodies(*host), 0);  // no dead bodies during shutdown
  CountingDamage::removals.clear();
  // Taken before Destroy, after which b may no longer be read.
  const NetId quitting = b->netId();
  peer(host).Destroy(&b->object());
  peers.tick(5);
  // Only the client, which is not shutting down, hears of it.
  EXPECT_EQ(CountingDamage::removals, (std::vector<std::string>{"c1 " + std::to_string(quitting)}));
}

TEST(DamageBaseTable, OwnerIdAndTeamAreBitsOneAndTwo) {
  const NetClassTable& t = NetTable(*TypeRegistry::Instance().find("DamageBase"));
  ASSERT_EQ(t.vars.size(), 2u);
  EXPECT_EQ(t.vars[0]->name, "OwnerID");
  EXPECT_EQ(t.vars[0]->bit, 1u);
  EXPECT_EQ(t.vars[1]->name, "OwnerTeam");
  EXPECT_EQ(t.vars[1]->bit, 2u);
  const NetClassTable& d = NetTable(*TypeRegistry::Instance().find("DamageManager"));
  std::vector<uint64_t> bits;
  for (const SyncVarInfo* v : d.vars) bits.push_back(v->bit);
  // Each bit is a mask, not an index: the variable at place i has 1 << i, so the sixth has 32.
  // Reordering the variables would change which bit names which.
  EXPECT_EQ(bits, (std::vector<uint64_t>{1, 2, 4, 8, 16, 32}));
}

TEST(Ragdoll, ABodyFreezesOnceItHasComeToRest) {
  World w(WorldOptions{}.withData(NORVO_DATA_DIR));
  World::Scope scope(w);
  SceneObject* body = w.Instantiate(*w.templates().Load("templates/test/damage_thing_dead"));
  Rigidbody* part = body->transform().Find("Body")->object().GetComponent<Rigidbody>();
  w.Tick(0.02f);
  part->AddForce({30, 0, 0}, ForceMode::VelocityChange);
  auto* ragdoll = body->GetComponent<RagdollReplace>();
  for (int i = 0; i < 55; ++i) w.Tick(0.02f);  // past the delay, still sliding
  ASSERT_TRUE(body->GetComponent<RagdollReplace>());
  EXPECT_EQ(ragdoll->RootRagdoll.get(), &part->object());
  EXPECT_FALSE(part->isKinematic);
  // Stops as soon as the component has removed itself, with 200 frames, or 4 s, as the limit. The
  // ragdoll pointer must not be used after this.
  for (int i = 0; i < 200 && body->GetComponent<RagdollReplace>(); ++i) w.Tick(0.02f);
  EXPECT_FALSE(body->GetComponent<RagdollReplace>());
  EXPECT_TRUE(part->isKinematic);
  EXPECT_TRUE(body->GetComponentsInChildren<Collider>(true).empty());
  // The squared speed allows about 0.105 units per second, so the body was frozen when nearly
  // still, not in mid-slide.
  EXPECT_LE(part->velocity().sqrMagnitude(), 0.011f);
}

}  // namespace
}  // namespace norvo::testing
