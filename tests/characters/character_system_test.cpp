// Characters between a host and two clients: body states through the server, transforms on the
// unreliable channel at their rates, followers that keep up with the moving copy, and attacks
// relayed to every machine but applied on the server alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "../support/test_data.h"
#include "characters/character_animation.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo::testing {

// Writes down every cast; a ray hurts each other character within half a metre of it.
class RecordingCaster : public HitCaster {
 public:
  std::vector<ShotCast> shots;
  std::vector<OverlapCast> sweeps;
  bool ShootRay(const ShotCast& shot) override {
    shots.push_back(shot);
    bool hit = false;
    for (CharacterSystem* c : world().FindObjectsOfType<CharacterSystem>()) {
      if (&c->object() == &object()) continue;
      Vec3 to = c->transform().position() + Vec3{0, 1, 0} - shot.origin;
      float along = Dot(to, shot.direction);
      if (along < 0 || along > shot.distance || (to - shot.direction * along).magnitude() > 0.5f) continue;
      c->ApplyDamage(shot.damage, shot.direction, shot.id, shot.team);
      hit = true;
    }
    return hit;
  }
  bool OverlapTest(const OverlapCast& sweep) override {
    sweeps.push_back(sweep);
    return false;
  }
  bool Overlap(const OverlapCast& sweep) override {
    sweeps.push_back(sweep);
    return false;
  }
};
NORVO_COMPONENT(RecordingCaster, HitCaster) {}

// The held item's third-person view, counting what it is told to show.
class RecordingEquipment : public ItemEquipment {
 public:
  int actions = 0;
  void Action(Vec3, uint8_t, uint8_t, uint8_t) override { ++actions; }
};
NORVO_COMPONENT(RecordingEquipment, ItemEquipment) {}

namespace {

constexpr const char* kCharacter = R"({"object": {"name": "Character", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1},
  {"type": "RecordingCaster"},
  {"type": "CharacterInventory"},
  {"type": "CharacterAnimation"},
  {"type": "CharacterSystem", "Damage": 20, "DamageLength": 30,
   "MovementPreset": [{"MoveSpeed": 3, "MoveSpeedMax": 5}, {"MoveSpeed": 1.5, "MoveSpeedMax": 2},
                      {"MoveSpeed": 8, "MoveSpeedMax": 8}]}]}})";

struct Characters : ::testing::Test {
  Characters() {
    data.write("templates/test/character.json", kCharacter);
    data.scene("level", R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]}]})");
  }

  // The worlds of one game, each with a game manager whose local player is its connection.
  void start(std::function<std::unique_ptr<Peers>()> make, TransportSettings address) {
    peers = make();
    host = &peers->add("host");
    c1 = &peers->add("c1");
    c2 = &peers->add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/character");
      SceneObject* managers = w->CreateObject("Managers");
      auto* game = managers->AddComponent<GameManager>();
      game->IsBattleStart = true;
      w->local<Norvo>().gameManager = Ref<GameManager>(game);
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(address));
    this->address = address;
    this->address.port = Peers::peer(*host).port();
    game(host)->PlayerNetID = 0;
    peers->tick(2);
  }
  void SetUp() override {
    start([this] { return std::make_unique<Peers>(data.dir()); }, Address());
  }

  static GameManager* game(World* w) { return Norvo::Of(*w).gameManager.get(); }
  static NetworkPeer& peer(World* w) { return Peers::peer(*w); }

  // Joins and becomes the player of its connection; returns the character's network id.
  NetId join(World* w) {
    NetworkIdentity* mine = peers->JoinAsPlayer(*host, *w, address);
    EXPECT_NE(mine, nullptr);
    if (!mine) return {};
    auto* character = mine->object().GetComponent<CharacterSystem>();
    game(w)->PlayerNetID = character->NetID;
    peers->tick(25);  // it lands
    EXPECT_TRUE(peers->tickUntil([&] { return character->Motor->IsGrounded(); }));
    return mine->netId();
  }
  static CharacterSystem* on(World* w, NetId id) { return CopyOn<CharacterSystem>(*w, id); }
  std::vector<CharacterSystem*> copies(NetId id) { return {on(host, id), on(c1, id), on(c2, id)}; }
  // Frames of walking `dir` (in world space) by the owner's copy, then it stops.
  void walk(World* owner, NetId id, Vec3 dir, int frames) {
    for (int i = 0; i < frames; ++i) {
      {
        World::Scope scope(*owner);
        on(owner, id)->MoveTo(dir);
      }
      peers->tick();
    }
    World::Scope scope(*owner);
    on(owner, id)->Move(Vec3::zero());
  }

  TestData data;
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  TransportSettings address;
  CharacterPlayers players{"templates/test/character"};
};

TEST_F(Characters, BodyStatesCycleThroughTheServerOnEveryMachine) {
  const NetId id = join(c1);
  join(c2);
  CharacterSystem* mine = on(c1, id);
  ASSERT_TRUE(mine->IsMine);
  std::vector<int> seen;
  for (int press = 0; press < 4; ++press) {
    {
      World::Scope scope(*c1);
      mine->Sit();
    }
    const int before = mine->MovementIndex;
    peers->tickUntil([&] { return mine->MovementIndex != before; }, 50);
    peers->tick(5);
    for (CharacterSystem* c : copies(id)) EXPECT_EQ(c->MovementIndex, mine->MovementIndex) << c->world().name();
    seen.push_back(mine->MovementIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
  // The motor takes the body state, and the speed is the state's.
  EXPECT_EQ(mine->Motor->MovementIndex, 1);
  EXPECT_FLOAT_EQ(mine->GetCurrentMoveSpeed(), 1.5f);

  // Someone else's copy may not change it; nor may a state out of range.
  LogCapture log(c2->log());
  {
    World::Scope scope(*c2);
    on(c2, id)->Sit(2);
  }
  peers->tick(5);
  EXPECT_EQ(log.count(LogLevel::Warning, "Trying to send command for object without authority."), 1);
  {
    World::Scope scope(*c1);
    mine->Sit(9);
  }
  peers->tick(5);
  for (CharacterSystem* c : copies(id)) EXPECT_EQ(c->MovementIndex, 0) << c->world().name();
}

TEST_F(Characters, SittingNeedsGroundAndSpeedFollowsStateAndSprint) {
  const NetId id = join(c1);
  CharacterSystem* mine = on(c1, id);
  mine->Motor->grounded = false;
  {
    World::Scope scope(*c1);
    mine->Sit();
  }
  peers->tick(5);
  EXPECT_EQ(on(host, id)->MovementIndex, 0) << "airborne: no change";

  World::Scope scope(*c1);
  EXPECT_FLOAT_EQ(mine->GetCurrentMoveSpeed(), 3);
  mine->Sprint = true;
  EXPECT_FLOAT_EQ(mine->GetCurrentMoveSpeed(), 5);
  mine->Sprint = false;
  mine->MovementPreset.clear();  // no presets: the speeds keep what they had
  EXPECT_FLOAT_EQ(mine->GetCurrentMoveSpeed(), 5);
}

TEST_F(Characters, MoveToPositionSlowsDownNearTheGoal) {
  const NetId id = join(c1);
  CharacterSystem* mine = on(c1, id);
  World::Scope scope(*c1);
  const Vec3 at = mine->transform().position();
  struct Case {
    Vec3 goal;
    float speed;
  } cases[] = {{at + Vec3{0.5f, 0, 0}, 1.5f}, {at + Vec3{10, 0, 0}, 3}, {at + Vec3{0, 5, 0}, 0}};
  for (const Case& c : cases) {
    mine->MoveToPosition(c.goal);
    EXPECT_NEAR(mine->Motor->inputMoveDirection.magnitude(), c.speed, 1e-4f);
    EXPECT_NEAR(mine->Motor->inputMoveDirection.y, 0, 1e-6f);
  }
}

TEST_F(Characters, OnlyTheOwnersCopyMovesByItsMotorAndIsMine) {
  const NetId id = join(c1);
  join(c2);
  peers->tick();
  for (CharacterSystem* c : copies(id)) {
    SCOPED_TRACE(c->world().name());
    EXPECT_EQ(c->IsMine, &c->world() == c1);
    EXPECT_EQ(c->Motor->isEnabled, &c->world() == c1);
  }
  // Nobody's character is nobody's own, not even where no player is known yet.
  World::Scope scope(*host);
  SceneObject* bot = host->Instantiate(*host->templates().Load("templates/test/character"), Vec3{0, 0.05f, 9},
                                       Quat::identity());
  game(host)->PlayerNetID = -1;
  peers->tick();
  EXPECT_FALSE(bot->GetComponent<CharacterSystem>()->IsMine);
  EXPECT_EQ(host->FindObjectsOfType<CharacterSystem>().size(), 4u) << "the host's, c1's, c2's and the bot";
  for (CharacterSystem* c : host->FindObjectsOfType<CharacterSystem>()) EXPECT_FALSE(c->IsMine);
}

TEST_F(Characters, FollowersKeepUpWithTheOwnerAndLateJoinersSeeTheLatestPosition) {
  const NetId id = join(c1);
  CharacterSystem* owner = on(c1, id);
  const Vec3 spawn = owner->transform().position();
  float worstLag = 0;
  // A square of four legs, about 3 m/s.
  for (Vec3 dir : {Vec3{1, 0, 0}, Vec3{0, 0, 1}, Vec3{-1, 0, 0}, Vec3{0, 0, -1}}) {
    for (int i = 0; i < 75; ++i) {
      walk(c1, id, dir, 1);
      worstLag = std::max(worstLag, Distance(on(host, id)->transform().position(), owner->transform().position()));
    }
  }
  const float travelled = Distance(spawn, owner->transform().position());
  EXPECT_LT(worstLag, 1.5f) << "two updates at 5 per second behind a walk of 3 m/s";
  peers->tick(30);
  EXPECT_LT(Distance(on(host, id)->transform().position(), owner->transform().position()), 0.05f);

  // Walk away and stop; a client that joins now sees the character there, not at the spawn.
  walk(c1, id, {1, 0, 0}, 100);
  peers->tick(30);
  const Vec3 latest = owner->transform().position();
  ASSERT_GT(Distance(latest, spawn), 4.0f) << travelled;
  join(c2);
  peers->tick(3);
  EXPECT_LT(Distance(on(c2, id)->transform().position(), latest), 0.1f);
  // The owner's own copy took its relayed update without being moved by it.
  EXPECT_EQ(on(c1, id)->positionSync.x, on(host, id)->positionSync.x);
}

TEST_F(Characters, TransformsTravelOnlyOnTheUnreliableChannelAtTheirRates) {
  const NetId id = join(c1);
  join(c2);
  {
    World::Scope scope(*host);
    SceneObject* bot = host->Instantiate(*host->templates().Load("templates/test/character"), Vec3{0, 0.05f, 9},
                                         Quat::identity());
    ASSERT_TRUE(peer(host).Spawn(bot));
  }
  peers->tick(10);
  auto channelIn = [&](World* w) { return peer(w).counters().channels; };
  peer(host).sendInterval = 0;  // changed state goes out every frame: a transform there would show
  // Four seconds: c1 walks; the host's own character and the bot stand.
  auto before = channelIn(c2);
  auto reliableBefore = channelIn(c2)[kReliableChannel].messagesIn;
  walk(c1, id, {1, 0, 0}, 200);
  auto after = channelIn(c2);
  const auto unreliable = after[kUnreliableChannel].messagesIn - before[kUnreliableChannel].messagesIn;
  // Players' characters, standing or not, every 0.2 s — at 50 frames a second the first frame past
  // it, every 11th — and the bot every 51st frame. c2 hears its own character's relay too.
  const double player = 50.0 / 11, bot = 50.0 / 51;
  EXPECT_NEAR(static_cast<double>(unreliable) / 4, 3 * player + bot, 0.75);
  EXPECT_EQ(after[kReliableChannel].messagesIn - reliableBefore, 0u) << "no transform on the reliable channel";
  // A head pitch that changes rides with the transform only, never as a state update beside it.
  reliableBefore = channelIn(c2)[kReliableChannel].messagesIn;
  for (int i = 1; i <= 4; ++i) {
    World::Scope scope(*c1);
    CharacterSystem* mine = on(c1, id);
    mine->Command<&CharacterSystem::CmdUpdateTransform>(mine->transform().position(), 0.0f, 10.0f * i);
    peers->tick(3);
  }
  EXPECT_EQ(channelIn(c2)[kReliableChannel].messagesIn - reliableBefore, 0u) << "the pitch travelled twice";
  EXPECT_NEAR(on(c2, id)->GetComponent<CharacterAnimation>()->cameraRotationSync, 40, 0.01f);

  // Dead: nothing from it.
  {
    World::Scope scope(*host);
    on(host, id)->SetSyncVar<&DamageManager::HP>(0);
  }
  peers->tick(10);
  ASSERT_FALSE(on(c1, id)->IsAlive);
  before = channelIn(c2);
  walk(c1, id, {1, 0, 0}, 200);
  after = channelIn(c2);
  EXPECT_NEAR(static_cast<double>(after[kUnreliableChannel].messagesIn - before[kUnreliableChannel].messagesIn) / 4,
              2 * player + bot, 0.75);
}

TEST_F(Characters, ASeatedFollowerTakesOnlyTheYaw) {
  const NetId id = join(c1);
  CharacterSystem* follower = on(host, id);
  SceneObject* seat = host->CreateObject("Seat");
  seat->transform().setPosition({20, 1, 20});
  follower->transform().SetParent(&seat->transform(), true);
  const Vec3 seated = follower->transform().localPosition();
  {
    World::Scope scope(*c1);
    on(c1, id)->transform().setRotation(Quat::Euler(0, 90, 0));
  }
  walk(c1, id, {1, 0, 0}, 50);
  peers->tick(20);
  EXPECT_LT(Distance(follower->transform().localPosition(), seated), 1e-4f);
  EXPECT_NEAR(follower->transform().eulerAngles().y, 90, 0.5f);
  EXPECT_EQ(follower->MoveVelocity, Vec3::zero());
}

TEST_F(Characters, TheServerDropsTransformsThatAreNotNumbersOrFromTheDead) {
  const NetId id = join(c1);
  peers->tick(20);
  const Vec3 known = on(host, id)->positionSync;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A position or an angle that is not finite the network layer refuses at both ends: such a
  // transform does not leave the client.
  for (auto [yaw, pitch] : {std::pair{nan, 0.0f}, std::pair{10.0f, nan}}) {
    World::Scope scope(*c1);
    on(c1, id)->Command<&CharacterSystem::CmdUpdateTransform>(known + Vec3{0.5f, 0, 0}, yaw, pitch);
  }
  peers->tick(2);
  EXPECT_EQ(on(host, id)->positionSync, known);
  EXPECT_FALSE(std::isnan(on(host, id)->rotationYSync));
  EXPECT_FALSE(std::isnan(on(host, id)->GetComponent<CharacterAnimation>()->cameraRotationSync));
  // On the server itself nothing crosses the network: the command checks the yaw too.
  {
    World::Scope scope(*host);
    on(host, id)->CmdUpdateTransform(known + Vec3{0.5f, 0, 0}, nan, 0.0f);
  }
  peers->tick(2);
  EXPECT_EQ(on(host, id)->positionSync, known);
  const Vec3 moved = known + Vec3{0.5f, 0, 0};
  {
    World::Scope scope(*c1);
    on(c1, id)->Command<&CharacterSystem::CmdUpdateTransform>(moved, 10.0f, 0.0f);
  }
  peers->tick(2);
  EXPECT_EQ(on(host, id)->positionSync, moved);
  {
    World::Scope scope(*host);
    on(host, id)->SetSyncVar<&DamageManager::HP>(0);
  }
  peers->tick(2);
  on(c1, id)->IsAlive = true;  // a client that has not heard, or lies
  {
    World::Scope scope(*c1);
    on(c1, id)->Command<&CharacterSystem::CmdUpdateTransform>(known + Vec3{5, 0, 0}, 0.0f, 0.0f);
  }
  peers->tick(2);
  EXPECT_EQ(on(host, id)->positionSync, moved);
}

TEST_F(Characters, ARelayedShotIsCastEverywhereButChangesHpOnceOnTheServer) {
  const NetId shooter = join(c1);
  const NetId target = join(c2);
  peers->tick(20);
  CharacterSystem* mine = on(c1, shooter);
  const Vec3 from = mine->transform().position() + Vec3{0, 1, 0};
  const Vec3 toward = (on(c1, target)->transform().position() + Vec3{0, 1, 0} - from).normalized();
  // The shooter holds something whose view shows each shot.
  for (World* w : {host, c1, c2}) {
    CharacterInventory* inventory = on(w, shooter)->inventory.get();
    ASSERT_NE(inventory, nullptr);
    inventory->TDEquipment = Ref<ItemEquipment>(on(w, shooter)->object().AddComponent<RecordingEquipment>());
  }
  {
    World::Scope scope(*c1);
    // A lying client: another shooter's id and team, more damage, reach and pellets than it has.
    mine->DoDamage(from, toward, 9, 0, 7, 250, 1000, 9, 99, 5);
  }
  peers->tick(10);
  for (World* w : {host, c1, c2}) {
    SCOPED_TRACE(w->name());
    auto* caster = on(w, shooter)->object().GetComponent<RecordingCaster>();
    ASSERT_EQ(caster->shots.size(), 1u);
    const ShotCast& s = caster->shots[0];
    EXPECT_EQ(s.id, mine->NetID);
    EXPECT_EQ(s.team, mine->Team);
    EXPECT_EQ(s.num, 1);
    EXPECT_EQ(s.damage, 20);
    EXPECT_FLOAT_EQ(s.distance, 30);
    EXPECT_EQ(s.penetrate, 1);
    EXPECT_EQ(s.seed, 7);
    EXPECT_EQ(on(w, target)->HP, 80) << "one hit of 20, applied by the server and synchronised";
    EXPECT_EQ(on(w, shooter)->object().GetComponent<RecordingEquipment>()->actions, w == c1 ? 0 : 1)
        << "the held item shows the shot on every copy but the shooter's own";
  }

  // A bare attack and a sweep go the same road; an index that names no weapon goes nowhere.
  {
    World::Scope scope(*c1);
    mine->DoOverlapDamage(from, toward, 200, 50, 0.5f, 99, 5);
    mine->DoDamageByItemIndex(from, toward, 12345, 3);
  }
  peers->tick(10);
  auto* local = mine->object().GetComponent<RecordingCaster>();
  ASSERT_EQ(local->sweeps.size(), 2u) << "the test at once, then the relayed sweep";
  EXPECT_EQ(local->sweeps[1].damage, 20);
  EXPECT_FLOAT_EQ(local->sweeps[1].distance, 30);
  EXPECT_EQ(local->sweeps[1].id, mine->NetID);
  EXPECT_EQ(on(c2, shooter)->object().GetComponent<RecordingCaster>()->sweeps.size(), 1u);
  EXPECT_EQ(local->shots.size(), 1u);
}

// The same game over real UDP on loopback.
struct CharactersOverUdp : Characters {
  void SetUp() override {
    start([this] { return std::make_unique<Peers>(data.dir(), 1, Peers::Wire::Udp); }, Address(0));
  }
};

TEST_F(CharactersOverUdp, BodyStatesAndTransformsReachEveryMachine) {
  const NetId id = join(c1);
  join(c2);
  {
    World::Scope scope(*c1);
    on(c1, id)->Sit();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return on(host, id)->MovementIndex == 1 && on(c2, id)->MovementIndex == 1; }));
  walk(c1, id, {1, 0, 0}, 100);
  peers->tick(30);
  EXPECT_LT(Distance(on(c2, id)->transform().position(), on(c1, id)->transform().position()), 0.1f);
  EXPECT_GT(peer(c2).counters().channels[kUnreliableChannel].messagesIn, 0u);
}

}  // namespace
}  // namespace norvo::testing
