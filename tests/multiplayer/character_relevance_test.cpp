// Which characters a player hears at full rate on a level with a hearing radius: the near ones,
// its own, those in its vehicle and whoever shot it; every other character once a second, always
// whole where it arrives. What the server hears by is its own account of where characters are.
#include <gtest/gtest.h>

#include <map>

#include "characters/character_system.h"
#include "match_world.h"
#include "multiplayer/character_relevance.h"
#include "multiplayer/player_spawner.h"
#include "platform/replication/network_connection.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"
#include "vehicles/vehicle.h"

namespace norvo::testing {
namespace {

constexpr float kRadius = 8;

// The match's level with one spawn point, which the test moves before each player comes, and a
// hearing radius.
const char* kLevel = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "PlayerManager", "AutoRespawn": false}]},
  {"name": "HUD", "components": [{"type": "PlayerHUDCanvas"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]},
  {"name": "Spawn", "position": [0, 0.05, 0], "components": [{"type": "PlayerSpawner"}]},
  {"name": "Hearing", "components": [{"type": "CharacterRelevance", "Radius": 8, "ShooterSeconds": 2}]},
  {"name": "Zone", "components": [{"type": "ZoneSchedule", "Centre": [0, 0, 0], "DeadAreas": [
    {"Time": 1, "EscapeTime": 0, "Radius": 300}, {"Time": 600, "EscapeTime": 20, "Radius": 250}]}]}]})";

struct Hearing : Match {
  Hearing() { data.scene("level", kLevel); }

  void begin() {
    hostTheLevel();
    ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && match(*host); }, 150));
    ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
  }
  // A player who starts at `at`.
  World& arrive(const std::string& name, Vec3 at) {
    host->FindObjectOfType<PlayerSpawner>()->transform().setPosition(at);
    World& w = join(name);
    Peers::peer(w).RegisterSpawnable("templates/post");
    EXPECT_TRUE(peers->tickUntil([&] { return mine(w) && onHost(w); }, 400));
    peers->tick(10);
    return w;
  }
  // A character of the server's own that sends five updates a second, as a bot near a player does.
  CharacterSystem& bot(Vec3 at) {
    CharacterSystem& c = post(at);
    c.isSeeAround = true;
    return c;
  }
  NetworkConnection& connectionOf(World& w) { return *onHost(w)->connectionToClient(); }
  // The updates of each character that reach machine `w` in `seconds`.
  std::map<NetId, int> heard(World& w, double seconds) {
    std::map<NetId, float> last;
    std::map<NetId, int> n;
    for (int f = 0; f < static_cast<int>(seconds / 0.02); ++f) {
      peers->tick();
      for (CharacterSystem* c : w.FindObjectsOfType<CharacterSystem>()) {
        auto seen = last.find(c->netId());
        if (seen != last.end() && seen->second != c->timeLastTrip) ++n[c->netId()];
        last[c->netId()] = c->timeLastTrip;
      }
    }
    return n;
  }
};

// Three seconds at five a second, or at one.
constexpr double kSeconds = 3;
constexpr int kFullAtLeast = 12;
constexpr int kFarAtMost = 4;

TEST_F(Hearing, ACharacterOutOfRangeIsHeardOnceASecondAndInFullWhereItStandsWhenItComesBack) {
  begin();
  World& a = arrive("a", {0, 0.05f, 100});
  const Vec3 at = onHost(a)->transform().position();
  CharacterSystem& near = bot(at + Vec3{3, 0, 0});
  CharacterSystem& far = bot(at + Vec3{40, 0, 0});
  peers->tick(10);
  auto n = heard(a, kSeconds);
  EXPECT_GE(n[near.netId()], kFullAtLeast);
  EXPECT_GE(n[far.netId()], 1);
  EXPECT_LE(n[far.netId()], kFarAtMost);

  far.transform().setPosition(at + Vec3{0, 0, -4});
  n = heard(a, kSeconds);
  EXPECT_GE(n[far.netId()], kFullAtLeast);
  CharacterSystem* copy = nullptr;
  for (CharacterSystem* c : a.FindObjectsOfType<CharacterSystem>())
    if (c->netId() == far.netId()) copy = c;
  ASSERT_TRUE(copy);
  EXPECT_LT((copy->transform().position() - far.transform().position()).magnitude(), 0.05f);

  far.transform().setPosition(at + Vec3{-30, 0, 0});
  EXPECT_LE(heard(a, kSeconds)[far.netId()], kFarAtMost);
  // Radius 0 is a level where everyone hears everyone.
  host->FindObjectOfType<CharacterRelevance>()->Radius = 0;
  EXPECT_GE(heard(a, kSeconds)[far.netId()], kFullAtLeast);
}

TEST_F(Hearing, APlayerAlwaysHearsItselfWhoeverShotItAndThoseInItsVehicle) {
  begin();
  World& a = arrive("a", {0, 0.05f, 100});
  World& b = arrive("b", {60, 0.05f, 100});
  NetworkRelevance& relevance = host->service<NetworkRelevance>();
  const NetId bId = onHost(b)->netId();
  EXPECT_TRUE(relevance.HearsAtFullRate(connectionOf(a), onHost(a)->netId()));
  EXPECT_LE(heard(a, kSeconds)[bId], kFarAtMost);

  {
    World::Scope scope(*host);
    onHost(a)->ApplyDamage(1, Vec3::up(), onHost(b)->NetID, 0);
  }
  EXPECT_GE(heard(a, 1.5)[bId], 6);
  peers->tick(50);  // two seconds after the shot, b is far again
  EXPECT_LE(heard(a, kSeconds)[bId], kFarAtMost);

  // A car whose other seat holds a bot far away: the bot is heard with it. (The car's upkeep,
  // which would sit both on its seats side by side, is off: only the seating counts here.)
  CharacterSystem& rider = bot(onHost(a)->transform().position() + Vec3{0, 0, 50});
  {
    World::Scope scope(*host);
    SceneObject* car = host->CreateObject("Car");
    auto* vehicle = car->AddComponent<Vehicle>();
    vehicle->SetEnabled(false);
    for (CharacterSystem* c : {onHost(a), &rider}) {
      auto* seat = host->CreateObject("Seat")->AddComponent<Seat>();
      vehicle->Seats.push_back(Ref<Seat>(seat));
      auto* driver = c->object().AddComponent<CharacterDriver>();
      driver->CurrentVehicle = Ref<Vehicle>(vehicle);
      seat->passenger = Ref<CharacterDriver>(driver);
    }
  }
  peers->tick(6);
  EXPECT_TRUE(relevance.HearsAtFullRate(connectionOf(a), rider.netId()));
  EXPECT_FALSE(relevance.HearsAtFullRate(connectionOf(b), rider.netId()));
}

TEST_F(Hearing, ALateJoinerHasEveryCharacterAndHearsInFullExactlyThoseInRange) {
  begin();
  World& a = arrive("a", {0, 0.05f, 100});
  std::vector<CharacterSystem*> bots;
  for (float x : {-20.0f, -6.0f, 0.0f, 7.0f, 9.0f, 30.0f}) bots.push_back(&bot({x, 0.05f, -50}));
  bots.front()->SetSyncVar<&DamageManager::HP>(uint8_t{42});
  peers->tick(20);
  World& late = arrive("late", {0, 0.05f, -50});
  const Vec3 at = onHost(late)->transform().position();
  for (CharacterSystem* c : host->FindObjectsOfType<CharacterSystem>()) {
    const Vec3 d = c->transform().position() - at;
    const bool inRange = d.x * d.x + d.z * d.z <= kRadius * kRadius;
    EXPECT_EQ(host->service<NetworkRelevance>().HearsAtFullRate(connectionOf(late), c->netId()), inRange)
        << c->object().name << " at " << d.x << ", " << d.z;
    EXPECT_TRUE(Peers::peer(late).Find(c->netId())) << "every character exists on the late joiner's machine";
  }
  EXPECT_EQ(Peers::peer(late).Find(bots.front()->netId())->object().GetComponent<CharacterSystem>()->HP, 42);
  (void)a;
}

// A player cannot hear a far character in full by claiming to stand beside it: the server
// refuses the jump and hears it from where it holds the player.
TEST_F(Hearing, AClaimedPositionDoesNotBringAFarCharacterIntoRange) {
  begin();
  World& a = arrive("a", {0, 0.05f, 100});
  CharacterSystem& far = bot(onHost(a)->transform().position() + Vec3{80, 0, 0});
  const Vec3 held = onHost(a)->transform().position();
  for (int i = 0; i < 15; ++i) {
    {
      World::Scope scope(a);
      mine(a)->Command<&CharacterSystem::CmdUpdateTransform>(far.transform().position(), 0.0f, 0.0f);
    }
    peers->tick(10);
  }
  EXPECT_LT((onHost(a)->transform().position() - held).magnitude(), 2.0f);
  EXPECT_LE(heard(a, kSeconds)[far.netId()], kFarAtMost);
}

}  // namespace
}  // namespace norvo::testing
