// A hostile client beside an honest one, the host as server: every claim the hostile one makes
// about what its character holds, where it stands and what its attacks do is refused or cut to
// what the server knows, and the honest player sees nothing of it.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>
#include <sstream>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_system.h"
#include "characters/hit_caster.h"
#include "item_fixture.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"

namespace norvo::testing {

// Writes down every shot and sweep the character's relays cast.
class CastLog : public HitCaster {
 public:
  std::vector<ShotCast> shots;
  std::vector<OverlapCast> sweeps;
  bool ShootRay(const ShotCast& shot) override {
    shots.push_back(shot);
    return false;
  }
  bool OverlapTest(const OverlapCast&) override { return false; }
  bool Overlap(const OverlapCast& sweep) override {
    sweeps.push_back(sweep);
    return false;
  }
};
NORVO_COMPONENT(CastLog, HitCaster) {}

namespace {

enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol };

void Replace(const TestData& data, const std::string& file, const std::string& from, const std::string& to) {
  std::ifstream in(data.path(file));
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.replace(s.find(from), from.size(), to);
  data.write(file, s);
}

struct HostileClient : ::testing::Test {
  HostileClient() {
    WriteItemData(data);
    data.write("templates/test/items/Rifle held.json", R"({"object": {"name": "Held Rifle", "components": [
      {"type": "FPSWeaponEquipment", "Damage": 25, "Distance": 80, "FireRate": 0.1, "Ammo": 5, "AmmoMax": 5,
       "ItemUsed": {"template": "templates/test/items/Rifle_ammo"}}]}})");
    data.write("templates/test/items/Pistol held.json", R"({"object": {"name": "Held Pistol", "components": [
      {"type": "FPSWeaponEquipment", "Damage": 40, "Distance": 50, "HoldFire": false}]}})");
    // Walking at 3 m/s, running at 5: the numbers the server holds a body to.
    Replace(data, "templates/test/items/character.json", R"({"type": "CharacterMotor"})",
            R"({"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1})");
    Replace(data, "templates/test/items/character.json", R"({"type": "CharacterInventory"}],)",
            R"({"type": "CharacterInventory"}, {"type": "CastLog"}],)");
  }
  void SetUp() override {
    host = &peers.add("host");
    bad = &peers.add("bad");
    honest = &peers.add("honest");
    for (World* w : {host, bad, honest}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/items/character");
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(dedicated ? Peers::peer(*host).StartServer(Address()) : Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    mine = join(bad);
    theirs = join(honest);
    peers.tick(10);
  }
  NetId join(World* w) {
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
    EXPECT_NE(mine, nullptr);
    return mine ? mine->netId() : NetId{};
  }
  template <class T>
  T* on(World* w, NetId id) const { return CopyOn<T>(*w, id); }
  // Sends as the hostile client.
  template <auto Method, class T, class... A>
  void send(T* component, A&&... args) {
    World::Scope scope(*bad);
    component->template Command<Method>(std::forward<A>(args)...);
  }
  CharacterSystem* badOnHost() const { return on<CharacterSystem>(host, mine); }
  CastLog& casts(World* w) const { return *on<CastLog>(w, mine); }
  size_t spawned() const { return Peers::peer(*host).spawned().size(); }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* bad = nullptr;
  World* honest = nullptr;
  CharacterPlayers players{"templates/test/items/character"};
  NetId mine = 0, theirs = 0;
  bool dedicated = false;
  // The client's own list takes the item and holds it, as a pick-up the server gave it would.
  void holdGiven(int item) {
    ServerGrants(*host, mine, item, 1);
    World::Scope scope(*bad);
    CharacterInventory* list = on<CharacterInventory>(bad, mine);
    list->ToggleUseEquipped(list->AddItemByItemData(Catalogue(*bad)->GetItem(item), 1, -1, -1));
  }
};

// A server with no client of its own.
struct DedicatedServer : HostileClient {
  DedicatedServer() { dedicated = true; }
};

// Each claim alone, then what the server cast for it on every machine, and what it left standing.
TEST_F(HostileClient, EveryClaimBeyondWhatTheServerKnowsIsRefusedOrCut) {
  CharacterSystem* me = on<CharacterSystem>(bad, mine);
  CharacterInventory* myItems = on<CharacterInventory>(bad, mine);
  const Vec3 eye = badOnHost()->EyePoint();
  const Vec3 far = on<CharacterSystem>(host, theirs)->transform().position() + Vec3{0, 1, 12};
  const std::string rifle = Catalogue(*host)->GetItem(kRifle)->ItemID, ammo = Catalogue(*host)->GetItem(kAmmo)->ItemID;
  struct Case {
    const char* name;
    std::function<void()> send;
    size_t shots, sweeps, spawns;
  };
  const Case cases[] = {
      {"a sweep from across the level", [&] {
         send<&CharacterSystem::CmddoOverlapDamage>(me, Vec3{0, 1, 40}, Vec3{0, 0, 1}, uint8_t{255}, 1e9f, -1.0f, 0,
                                                    uint8_t{0});
       }, 0, 0, 0},
      {"a strike from beside a target 12 m away", [&] {
         send<&CharacterSystem::CmddoDamage>(me, far - Vec3{0, 0, 0.5f}, Vec3{0, 0, 1}, uint8_t{1}, uint8_t{0},
                                             uint8_t{1}, uint8_t{255}, 2.0f, uint8_t{1}, 0, uint8_t{0});
       }, 0, 0, 0},
      {"wearing a rifle, a helmet and armour never given", [&] {
         send<&CharacterInventory::CmdUpdateOtherInventory>(myItems, std::string("0,-1,2,-1,-1,-1,4,"), 5);
       }, 0, 0, 0},
      {"a shot with that rifle", [&] {
         send<&CharacterSystem::CmddoDamagebyItemIndex>(me, eye, Vec3{0, 0, 1}, int{kRifle}, uint8_t{3});
       }, 0, 0, 0},
      {"a rifle dropped that was never picked up", [&] {
         send<&CharacterInventory::CmdDropitem>(myItems, rifle, -1, 1, eye, Quat::identity());
       }, 0, 0, 0},
      {"the most rounds there are dropped", [&] {
         send<&CharacterInventory::CmdDropitem>(myItems, ammo, -1, INT_MAX, eye, Quat::identity());
       }, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = spawned();
    c.send();
    peers.tick(5);
    for (World* w : {host, honest}) {
      EXPECT_EQ(casts(w).shots.size(), c.shots) << w->name();
      EXPECT_EQ(casts(w).sweeps.size(), c.sweeps) << w->name();
    }
    EXPECT_EQ(spawned() - before, c.spawns);
    EXPECT_EQ(on<CharacterInventory>(host, mine)->StickerTextData, on<CharacterInventory>(honest, mine)->StickerTextData);
    EXPECT_EQ(on<CharacterInventory>(honest, mine)->GenStickerTextData(), "-1,-1,-1,-1,-1,-1,-1,");
    EXPECT_EQ(Peers::peer(*host).connections().size(), 3u) << "a claim refused keeps the connection";
  }
  EXPECT_EQ(on<CharacterSystem>(host, theirs)->HP, 100);

  // A sweep from its own eyes is cast, but no further than its reach, ahead of it.
  send<&CharacterSystem::CmddoOverlapDamage>(me, eye, Vec3{0, 0, 70}, uint8_t{255}, 1e9f, -1.0f, 0, uint8_t{0});
  peers.tick(5);
  ASSERT_EQ(casts(host).sweeps.size(), 1u);
  const OverlapCast& sweep = casts(host).sweeps[0];
  EXPECT_EQ(sweep.distance, badOnHost()->DamageLength);
  EXPECT_EQ(sweep.dot, CharacterSystem::kSweepDotMin);
  EXPECT_NEAR(sweep.direction.magnitude(), 1, 1e-5f);
  EXPECT_EQ(sweep.damage, badOnHost()->Damage);
}

// What the server granted is what the client may use: a rifle and its five loaded rounds, ten
// more in the reserve, at the rifle's rate.
TEST_F(HostileClient, AGivenGunFiresItsRoundsAtItsRateAndNoMore) {
  ServerGrants(*host, mine, kAmmo, 10);
  CharacterSystem* me = on<CharacterSystem>(bad, mine);
  {
    World::Scope scope(*bad);
    on<CharacterInventory>(bad, mine)->AddItemByItemData(Catalogue(*bad)->GetItem(kAmmo), 10, -1, -1);
  }
  holdGiven(kRifle);
  peers.tick(5);
  ASSERT_EQ(on<CharacterInventory>(host, mine)->HeldItemIndex(), kRifle);
  const Vec3 eye = badOnHost()->EyePoint();
  auto fire = [&](int shots) {
    for (int i = 0; i < shots; ++i) send<&CharacterSystem::CmddoDamagebyItemIndex>(me, eye, Vec3{0, 0, 1}, int{kRifle}, uint8_t{0});
    peers.tick(1);
  };
  fire(20);
  EXPECT_EQ(casts(host).shots.size(), static_cast<size_t>(ItemAccount::kPaceBurst)) << "a burst, then the rate";
  for (int i = 0; i < 200; ++i) fire(1);  // four seconds, at 50 a second
  EXPECT_EQ(casts(host).shots.size(), 15u + ItemAccount::kRoundCredit) << "loaded, reserve, and the small credit";
  for (const ShotCast& shot : casts(host).shots) EXPECT_NE(shot.seed, 0) << "a seed of 0 would not spread";
  EXPECT_EQ(casts(honest).shots.size(), casts(host).shots.size());
}

// Moves beyond what the body can run are not relayed; the owner is put back where the server
// holds it, and the log says so once a second, not per message.
TEST_F(HostileClient, AMoveBeyondTheBodysSpeedPutsItBack) {
  CharacterSystem* me = on<CharacterSystem>(bad, mine);
  const Vec3 start = badOnHost()->transform().position();
  LogCapture hostLog(host->log()), badLog(bad->log());
  send<&CharacterSystem::CmdUpdateTransform>(me, start + Vec3{1000, 0, 0}, 0.0f, 0.0f);
  for (int i = 1; i <= 25; ++i) {  // 250 m/s for a second
    send<&CharacterSystem::CmdUpdateTransform>(me, start + Vec3{0, 0, 10.0f * static_cast<float>(i)}, 0.0f, 0.0f);
    peers.tick(2);
  }
  peers.tick(5);
  EXPECT_NEAR(Distance(on<CharacterSystem>(honest, mine)->positionSync, start), 0, 1.5f) << "nothing relayed";
  EXPECT_NEAR(Distance(badOnHost()->ServerPosition(), start), 0, 1.5f);
  EXPECT_NEAR(Distance(me->transform().position(), start), 0, 1.5f) << "put back";
  EXPECT_GE(badLog.count(LogLevel::Warning, "The server put Character back"), 1);
  EXPECT_LE(hostLog.count(LogLevel::Warning, "Put Character back: it moved faster than it can"), 2) << "once a second";
  EXPECT_GE(hostLog.count(LogLevel::Warning, "Put Character back: it moved faster than it can"), 1);

  // From there a walk goes on as ever.
  const Vec3 walked = start + Vec3{0, 0, 2};
  send<&CharacterSystem::CmdUpdateTransform>(me, walked, 0.0f, 0.0f);
  peers.tick(10);
  EXPECT_NEAR(Distance(on<CharacterSystem>(honest, mine)->positionSync, walked), 0, 1e-4f) << "a walk is relayed";
}

// A vehicle, ladder or plane that carries the body sets its mover, and the check lets it go.
TEST_F(HostileClient, AMoverOtherThanTheFeetIsNotChecked) {
  CharacterSystem* me = on<CharacterSystem>(bad, mine);
  const Vec3 start = badOnHost()->transform().position();
  badOnHost()->mover = Mover::Vehicle;
  send<&CharacterSystem::CmdUpdateTransform>(me, start + Vec3{0, 0, 60}, 0.0f, 0.0f);
  peers.tick(5);
  EXPECT_NEAR(Distance(on<CharacterSystem>(honest, mine)->positionSync, start + Vec3{0, 0, 60}), 0, 1e-4f);
  badOnHost()->mover = Mover::Feet;
  send<&CharacterSystem::CmdUpdateTransform>(me, start, 0.0f, 0.0f);
  peers.tick(5);
  EXPECT_NEAR(Distance(badOnHost()->ServerPosition(), start + Vec3{0, 0, 60}), 0, 1e-4f) << "checked again, from there";
}

// Its copy of what a remote player holds follows every text, not only the first, so a shot
// with a stronger gun taken up later is cast.
TEST_F(DedicatedServer, TheServersCopyFollowsEveryChangeOfTheHand) {
  holdGiven(kRifle);
  peers.tick(5);
  EXPECT_EQ(on<CharacterInventory>(host, mine)->HeldItemIndex(), kRifle);
  holdGiven(kPistol);
  peers.tick(5);
  EXPECT_EQ(on<CharacterInventory>(host, mine)->HeldItemIndex(), kPistol);
  send<&CharacterSystem::CmddoDamagebyItemIndex>(on<CharacterSystem>(bad, mine), badOnHost()->EyePoint(), Vec3{0, 0, 1},
                                                 int{kPistol}, uint8_t{3});
  peers.tick(5);
  ASSERT_EQ(casts(host).shots.size(), 1u);
  EXPECT_EQ(casts(host).shots[0].damage, 40);
  EXPECT_EQ(casts(honest).shots.size(), 1u);
}

}  // namespace
}  // namespace norvo::testing
