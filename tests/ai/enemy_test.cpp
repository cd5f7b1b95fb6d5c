// Enemies between a host and a client: the shared target look-up, the brain's choices (aim,
// manoeuvres, targets, bursts), its equipment waves and the spawner, and a spawned enemy that
// the client sees walk up to a player, strike through the server and die.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "../support/test_data.h"
#include "ai/ai_character_shooter_nav.h"
#include "ai/ai_item_starter.h"
#include "ai/ai_manager.h"
#include "ai/enemy_spawner.h"
#include "ai/safe_zone.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"
#include "platform/navigation/nav_mesh_agent.h"

namespace norvo::testing {

// A held item that counts its trigger presses.
class CountingHeld : public FPSItemEquipment {
 public:
  std::vector<double> presses;
  void Trigger() override {
    presses.push_back(world().time.time);
    FPSItemEquipment::Trigger();
  }
};
NORVO_COMPONENT(CountingHeld, FPSItemEquipment) {}

namespace {

// A player: a body the rays hit, a hit box that takes damage.
constexpr const char* kPlayer = R"({"object": {"name": "Player", "tag": "Player", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1},
  {"type": "FPSRayActive"},
  {"type": "CharacterSystem", "MovementPreset": [{"MoveSpeed": 3, "MoveSpeedMax": 5}]}],
 "children": [
  {"name": "Hitbox", "position": [0, 1, 0], "components": [{"type": "HitMark"},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.6, 0.4]}]}]}})";

// An enemy with its own hands (a swipe of 2 m), its aim point in front of its face and its
// navigation proxy.
constexpr const char* kEnemy = R"({"object": {"id": "self", "name": "Enemy", "tag": "Enemy", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1},
  {"type": "FPSRayActive", "IgnoreTag": ["Player", "Enemy"]},
  {"type": "CharacterSystem", "HP": 50, "HPmax": 50, "Damage": 20, "DamageLength": 2,
   "MovementPreset": [{"MoveSpeed": 4, "MoveSpeedMax": 5}]},
  {"type": "CharacterInventory", "Pointer": {"ref": "pointer"}, "DefaultHand": {"template": "templates/test/hands"}},
  {"type": "AICharacterShooterNav", "Pointer": {"ref": "pointer"}, "CombatTime": 1, "AttackDelay": 0.1,
   "SprayTimeMax": 1}],
 "children": [
  {"name": "Hitbox", "position": [0, 1, 0], "components": [{"type": "HitMark"},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.6, 0.4]}]},
  {"id": "pointer", "name": "Pointer", "position": [0, 1.5, 0.4]},
  {"name": "View", "position": [0, 1.5, 0.4], "components": [{"type": "ItemSticker", "equipType": "FPSItemView"},
                                                           {"type": "AIWeapon"}]},
  {"name": "NavProxy", "components": [{"type": "NavMeshAgent", "updateRotation": false, "acceleration": 20},
                                      {"type": "NavAgent", "Owner": {"ref": "self"}, "DistanceLimit": 0.5}]}]}})";

// A match's safe area where the test puts it.
struct FixedZone : SafeZone {
  Vec3 centre;
  float radius = 0;
  Vec3 SafeCentre() const override { return centre; }
  float SafeRadius() const override { return radius; }
};

constexpr const char* kHands = R"({"object": {"name": "Hands", "components": [
  {"type": "FPSWeaponEquipment", "InfinityAmmo": true, "FireRate": 0.5, "Spread": 0, "Damage": 20, "Distance": 2}]}})";

struct Enemies : ::testing::Test {
  Enemies() {
    data.write("templates/test/player.json", kPlayer);
    data.write("templates/test/enemy.json", kEnemy);
    data.write("templates/test/hands.json", kHands);
    // A catalogue of a gun and caps for the equipment waves.
    data.write("templates/test/gun_worn.json", R"({"object": {"name": "Gun worn", "components": [
      {"type": "ItemEquipment", "itemType": "PrimaryGun"}]}})");
    data.write("templates/test/gun.json", R"({"object": {"name": "Gun", "components": [{"type": "NetworkIdentity"},
      {"type": "ItemData", "ItemName": "Gun", "Stack": false,
       "ItemEquip": {"template": "templates/test/gun_worn"}}]}})");
    data.write("templates/test/cap.json", R"({"object": {"name": "Cap", "components": [{"type": "NetworkIdentity"},
      {"type": "ItemData", "ItemName": "Cap", "Stack": true}]}})");
    // A wall at x = 18 from z = 5 to 15: what stands east of it is unseen from the spawn point.
    data.scene("arena", R"({"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 1.8}}, "objects": [
      {"name": "Items", "components": [{"type": "ItemManager",
        "ItemsList": [{"template": "templates/test/gun"}, {"template": "templates/test/cap"}]}]},
      {"name": "Managers", "components": [{"type": "NorvoManager"}, {"type": "AIManager"}]},
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]},
      {"name": "Wall", "position": [18, 2, 10], "scale": [0.5, 4, 10], "components": [{"type": "BoxCollider"}]},
      {"id": "area", "name": "Area", "position": [10, 0.5, 10], "scale": [1, 1, 1],
       "components": [{"type": "SubSpawner"}]},
      {"name": "Spawner", "position": [10, 0, 10], "scale": [30, 1, 30], "components": [{"type": "EnemySpawner",
        "ObjectSpawn": [{"template": "templates/test/enemy"}], "SubSpawner": [{"ref": "area"}], "MaxObject": 3}]}]})");
  }

  // A host and a client in the arena, each with its player (the host's at x = 0, the client's
  // at x = 3) and hits counting.
  void play() {
    peers = std::make_unique<Peers>(data.dir());
    host = &peers->add("host");
    client = &peers->add("client");
    for (World* w : {host, client}) {
      w->scenes().LoadScene("arena");
      Peers::peer(*w).RegisterSpawnable("templates/test/player");
      auto* game = w->CreateObject("Game")->AddComponent<GameManager>();
      game->IsBattleStart = true;
      Norvo::Of(*w).gameManager = Ref<GameManager>(game);
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    TransportSettings address = Address();
    address.port = Peers::peer(*host).port();
    ASSERT_NE(peers->JoinAsPlayer(*host, *client, address), nullptr);
    peers->tick(25);  // the players land
  }
  void tick(int frames = 1) { peers->tick(frames); }
  EnemySpawner& spawner() { return *host->FindObjectOfType<EnemySpawner>(); }
  AIManager& manager(World& w) { return *Norvo::Of(w).aiManager.get(); }
  SceneObject* spawn() {
    World::Scope scope(*host);
    return spawner().Spawn();
  }

  // A target of the tag "Target" standing at `at`, on the host.
  SceneObject* target(Vec3 at) {
    SceneObject* o = host->Instantiate(*host->templates().Load("templates/test/player"), at, Quat::identity());
    o->tag = "Target";
    return o;
  }

  TestData data;
  FixedZone zone;  // outlives the worlds it is plugged into
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
  World* client = nullptr;
  CharacterPlayers players{"templates/test/player"};
};

// ---- The shared look-up.

TEST_F(Enemies, ATagIsSearchedOnFirstAskAndRefreshedAtMostEveryIntervalWhileAsked) {
  play();
  World::Scope scope(*host);
  AIManager& ai = manager(*host);
  EXPECT_EQ(ai.FindTargetTag("Player"), nullptr) << "the first ask registers the tag";
  TargetCollector* players = ai.FindTargetTag("Player");
  ASSERT_NE(players, nullptr);
  EXPECT_EQ(players->Targets.size(), 2u);

  host->CreateObject("Late")->tag = "Player";
  tick(2);  // 0.04 s: not yet due
  EXPECT_EQ(players->Targets.size(), 2u);
  tick(5);
  EXPECT_EQ(players->Targets.size(), 3u) << "refreshed once due, as it was asked for";
  EXPECT_EQ(ai.TargetTypeCount, 1);

  host->CreateObject("Later")->tag = "Player";
  tick(10);
  EXPECT_EQ(players->Targets.size(), 3u) << "nobody asked since: the old list stays";
  EXPECT_EQ(ai.TargetTypeCount, 0);

  Norvo::Of(*host).gameManager->QuitGame();
  EXPECT_TRUE(ai.TargetList.empty()) << "quitting the game clears it";
  EXPECT_EQ(ai.FindTargetTag("Player"), nullptr) << "cleared: the tag is new again";
}

TEST_F(Enemies, APlayerIsAroundUpToTheDistanceItself) {
  play();
  World::Scope scope(*host);
  AIManager& ai = manager(*host);
  EXPECT_FALSE(ai.IsPlayerAround({0, 0.05f, 0}, 100)) << "tag not registered yet";
  ai.FindTargetTag("Player");
  const Vec3 player = host->FindWithTag("Player")->transform().position();
  const struct {
    Vec3 from;
    float distance;
    bool around;
  } cases[] = {{player + Vec3{4, 0, 0}, 4, true}, {player + Vec3{0, 0, 4}, 3.99f, false}, {player, 0, true}};
  for (const auto& c : cases) EXPECT_EQ(ai.IsPlayerAround(c.from, c.distance), c.around) << c.distance;
}

// ---- The brain's choices.

TEST_F(Enemies, AimErrorGrowsWithOneMinusAccuracy) {
  play();
  SceneObject* enemy = spawn();
  ASSERT_NE(enemy, nullptr);
  World::Scope scope(*host);
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  const struct {
    float accuracy;
    float spread;  // each axis lies within [-spread + spread / 100, spread], up 0..0.99 more
  } cases[] = {{1, 0}, {0.5f, 0.5f}, {0, 1}};
  for (const auto& c : cases) {
    brain->Accuracy = c.accuracy;
    Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < 4000; ++i) {
      const Vec3 p = brain->AimPoint({10, 0, -5}) - Vec3{10, 0, -5};
      low = Min(low, p);
      high = Max(high, p);
    }
    const float eps = 1e-4f;
    EXPECT_GE(low.x, -c.spread * 0.99f - eps) << c.accuracy;
    EXPECT_LE(high.x, c.spread + eps) << c.accuracy;
    EXPECT_GE(low.z, -c.spread * 0.99f - eps) << c.accuracy;
    EXPECT_LE(high.z, c.spread + eps) << c.accuracy;
    EXPECT_GE(low.y, -c.spread * 0.99f - eps) << c.accuracy;
    EXPECT_LE(high.y, c.spread + 0.99f + eps) << c.accuracy;
    if (c.spread > 0) {
      EXPECT_GT(high.x - low.x, c.spread) << "the error is drawn, not fixed";
    }
  }
}

TEST_F(Enemies, NearTargetsGetOnlyTheFirstTwoManoeuvres) {
  play();
  SceneObject* enemy = spawn();
  World::Scope scope(*host);
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  brain->CombatTime = 4;
  const struct {
    float distance;
    std::set<int> drawn;
  } cases[] = {{brain->DistanceKill - 0.01f, {0, 1}}, {brain->DistanceKill, {0, 1, 2, 3}}, {15, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
      brain->DrawManoeuvre(c.distance);
      seen.insert(brain->aiState);
      EXPECT_GE(brain->aiTime, 1);
      EXPECT_LE(brain->aiTime, 4);
      if (brain->aiState == 0) {
        EXPECT_EQ(brain->PositionMove, enemy->transform().position());
      }
    }
    EXPECT_EQ(seen, c.drawn) << c.distance;
  }
}

TEST_F(Enemies, WithoutAMatchTheBrainPatrolsASquareRoundItsStart) {
  play();
  SceneObject* enemy = spawn();
  World::Scope scope(*host);
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  brain->PatrolRange = 3;
  const Vec3 start = brain->positionTemp;
  EXPECT_EQ(start, enemy->transform().position());
  Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
  for (int i = 0; i < 2000; ++i) {
    const Vec3 p = brain->getRandomGo() - start;
    EXPECT_EQ(brain->positionMoveTmp - start, p);
    low = Min(low, p);
    high = Max(high, p);
  }
  EXPECT_GE(low.x, -3);
  EXPECT_LE(high.x, 3);
  EXPECT_GT(high.x - low.x, 5.5f);
  EXPECT_EQ(low.y, 0);
  EXPECT_EQ(high.y, 0);
}

// In a match the destinations are the safe area's, wherever the enemy started: inside the
// circle, on the ground under the point, or the point itself where nothing is under it. A zone
// of no size yet is no zone.
TEST_F(Enemies, InAMatchTheBrainRoamsInsideTheSafeAreaOnWhatIsUnderIt) {
  play();
  SceneObject* enemy = spawn();
  World::Scope scope(*host);
  SafeZone::Plug(*host, &zone);
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  brain->PatrolRange = 1;
  const Vec3 start = brain->positionTemp;
  struct Case {
    Vec3 centre;
    float radius;
    float y;  // of every destination
  };
  // The ground's top is at y = 0 and reaches x = ±100.
  for (const Case& c : {Case{{-20, 7, -30}, 6, 0}, Case{{150, 3, 0}, 4, 3}, Case{{-20, 7, -30}, 0, 0}}) {
    zone.centre = c.centre;
    zone.radius = c.radius;
    const Vec3 middle = c.radius > 0 ? c.centre : start;
    const float reach = c.radius > 0 ? c.radius : std::sqrt(2.0f);
    float farthest = 0;
    for (int i = 0; i < 500; ++i) {
      const Vec3 p = brain->getRandomGo();
      EXPECT_EQ(brain->positionMoveTmp, p);
      const float across = std::hypot(p.x - middle.x, p.z - middle.z);
      EXPECT_LE(across, reach + 1e-3f) << c.radius;
      EXPECT_NEAR(p.y, c.y, 1e-3f) << c.radius;
      farthest = std::max(farthest, across);
    }
    EXPECT_GT(farthest, reach * 0.8f) << "the whole circle, not its middle: " << c.radius;
  }
}

// Once the zone is small a patrol leg heads for the nearest living target inside it, seen or
// not, follows it as it moves and picks the next when it falls; a wide zone, an enemy that does
// not fight or no zone at all hunts nobody.
TEST_F(Enemies, InASmallZoneTheBotHuntsTheNearestLivingTargetInsideIt) {
  play();
  SceneObject* enemy = spawn();  // at (10, 0, 10), south of the wall
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  SceneObject *behindWall = nullptr, *inside = nullptr, *farther = nullptr;
  {
    World::Scope scope(*host);
    SafeZone::Plug(*host, &zone);
    zone.radius = 30;
    brain->TargetTag = {"Target"};
    brain->HuntZoneRadius = 20;
    enemy->GetComponent<CharacterSystem>()->MovementPreset[0].MoveSpeed = 0;  // it stays where it is
    target({10, 0.05f, 35});                // the nearest beyond the zone's edge
    behindWall = target({22, 0.05f, 10});   // 12 m, unseen
    inside = target({-20, 0.05f, 5});       // 30 m, beyond the search's reach
    farther = target({-15, 0.05f, -15});    // 35 m
    brain->findPrey();                      // registers the tag
  }
  tick(6);
  World::Scope scope(*host);
  EXPECT_EQ(brain->findPrey(), nullptr) << "a zone wider than the hunting radius";
  brain->HuntZoneRadius = 30;
  EXPECT_EQ(brain->findPrey(), behindWall) << "the nearest inside, seen or not";
  behindWall->GetComponent<CharacterSystem>()->IsAlive = false;
  EXPECT_EQ(brain->findPrey(), inside) << "the dead are passed over";
  brain->Fighting = false;
  EXPECT_EQ(brain->findPrey(), nullptr) << "one that does not fight";
  brain->Fighting = true;
  zone.radius = 0;
  EXPECT_EQ(brain->findPrey(), nullptr) << "no zone";
  zone.radius = 30;

  brain->aiState = 0;
  tick(8);  // a thinking step
  EXPECT_EQ(brain->ObjectHunted, inside);
  EXPECT_LT(Distance(brain->PositionMove, inside->transform().position()), 0.1f);
  inside->transform().setPosition({-20, 0.05f, 0});
  tick(8);
  EXPECT_LT(Distance(brain->PositionMove, inside->transform().position()), 0.1f) << "followed";
  inside->GetComponent<CharacterSystem>()->IsAlive = false;
  tick(16);
  EXPECT_EQ(brain->ObjectHunted, farther) << "the next one once it fell";
  EXPECT_EQ(brain->ObjectTarget, nullptr) << "hunted, not fought: it is out of sight's reach";
}

// Who is taken: the nearest seen one within range, the later of two at the same distance, the
// unseen one only in rush mode; never itself, a dead one or one out of range.
TEST_F(Enemies, TheSearchTakesTheNearestSeenLivingTargetInRange) {
  play();
  SceneObject* enemy = spawn();  // at (10, 0, 10), south of the wall
  World::Scope scope(*host);
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  brain->Fighting = false;  // the test asks for itself
  brain->PatrolRange = 0;   // and it stays where it is
  brain->TargetTag = {"Target"};
  SceneObject* const templ = host->templates().Load("templates/test/player");
  auto place = [&](Vec3 p) {
    SceneObject* o = host->Instantiate(*templ, p, Quat::identity());
    o->tag = "Target";
    return o;
  };
  SceneObject* first = place({4, 0.05f, 10});    // 6 m west
  SceneObject* second = place({16, 0.05f, 10});  // 6 m east, listed later
  SceneObject* behindWall = place({22, 0.05f, 10});
  place({10, 0.05f, 40});                         // beyond DistanceMoveTo
  tick(3);
  EXPECT_EQ(brain->findTarget(), nullptr) << "the tag is registered by this first search";
  tick(6);
  EXPECT_EQ(brain->findTarget(), second) << "equal distances: the later wins";

  second->GetComponent<CharacterSystem>()->IsAlive = false;
  EXPECT_EQ(brain->findTarget(), first) << "the dead are passed over";
  first->GetComponent<CharacterSystem>()->IsAlive = false;
  EXPECT_EQ(brain->findTarget(), nullptr) << "the one behind the wall is unseen, the far one out of range";
  brain->RushMode = true;
  EXPECT_EQ(brain->findTarget(), behindWall) << "rush mode takes it unseen";

  enemy->tag = "Target";
  tick(6);
  behindWall->GetComponent<CharacterSystem>()->IsAlive = false;
  EXPECT_EQ(brain->findTarget(), nullptr) << "never itself";

  // Without its aim point it looks from its eyes.
  first->GetComponent<CharacterSystem>()->IsAlive = true;
  brain->RushMode = false;
  brain->Pointer = nullptr;
  EXPECT_EQ(brain->findTarget(), first);
}

// A locked enemy keeps its target; an unlocked one turns to a nearer one that comes into view.
TEST_F(Enemies, OnlyAnUnlockedEnemySwitchesToANearerTarget) {
  for (const bool locked : {true, false}) {
    play();
    SceneObject* enemy = spawn();
    auto* brain = enemy->GetComponent<AICharacterShooterNav>();
    SceneObject* far = nullptr;
    SceneObject* near = nullptr;
    {
      World::Scope scope(*host);
      brain->LockTarget = locked;
      brain->TargetTag = {"Target"};
      enemy->GetComponent<CharacterSystem>()->MovementPreset[0].MoveSpeed = 0;  // it stays where it is
      far = host->Instantiate(*host->templates().Load("templates/test/player"), {10, 0.05f, 25}, Quat::identity());
      far->tag = "Target";
    }
    ASSERT_TRUE(peers->tickUntil([&] { return brain->ObjectTarget == far; }, 100)) << locked;
    {
      World::Scope scope(*host);
      near = host->Instantiate(*host->templates().Load("templates/test/player"), {10, 0.05f, 14}, Quat::identity());
      near->tag = "Target";
    }
    tick(30);
    EXPECT_EQ(brain->ObjectTarget, locked ? far : near) << locked;
    peers.reset();
  }
}

// A target in reach behind the wall is dropped after TimeLoseTarget unseen, and not before: one
// just taken counts as just seen.
TEST_F(Enemies, ATargetUnseenInReachIsDroppedOnlyAfterTheLoseTime) {
  play();
  SceneObject* enemy = spawn();
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  auto* body = enemy->GetComponent<CharacterSystem>();
  tick(2);  // the hands are held
  SceneObject* target = nullptr;
  {
    World::Scope scope(*host);
    brain->TargetTag = {"Target"};
    brain->RushMode = true;  // taken unseen
    brain->TimeLoseTarget = 1;
    body->PrimaryWeaponDistance = 30;     // the whole chase in reach
    body->MovementPreset[0].MoveSpeed = 0;  // and it stays where it is
    target = host->Instantiate(*host->templates().Load("templates/test/player"), {22, 0.05f, 10}, Quat::identity());
    target->tag = "Target";
  }
  ASSERT_TRUE(peers->tickUntil([&] { return brain->ObjectTarget == target; }, 100));
  const double taken = host->time.time;
  tick(10);
  EXPECT_EQ(brain->ObjectTarget, target) << "just taken: kept";
  ASSERT_TRUE(peers->tickUntil([&] { return !brain->ObjectTarget; }, 150));
  EXPECT_GE(host->time.time - taken, 1 - 1e-3) << "dropped once unseen for 1 s";
  EXPECT_LE(host->time.time - taken, 1.2);
}

TEST_F(Enemies, ABurstNeverFiresWithinTheDelayAfterThePreviousOne) {
  play();
  SceneObject* enemy = spawn();
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  auto* inventory = enemy->GetComponent<CharacterInventory>();
  World::Scope scope(*host);
  brain->SetEnabled(false);  // the test drives the bursts itself
  brain->AttackDelay = 0.5f;
  brain->SprayTimeMax = 1;  // every burst lasts exactly 1 s
  auto* held = enemy->AddComponent<CountingHeld>();
  std::vector<double> ends;
  for (int frame = 0; frame < 300; ++frame) {
    inventory->FPSEquipment = Ref<FPSItemEquipment>(held);  // in place of the hands
    const bool before = brain->isShooting;
    if (!before) brain->Attack();
    brain->attacking();
    if (before && !brain->isShooting) ends.push_back(brain->attackTemp);
    tick();
  }
  ASSERT_GE(ends.size(), 3u);
  ASSERT_GT(held->presses.size(), 100u);
  for (double end : ends)
    for (double t : held->presses) EXPECT_FALSE(t > end && t <= end + 0.5 + 1e-6) << t << " after the end at " << end;
}

// ---- Equipment waves.

TEST_F(Enemies, ItemSetsComeInOrderOneItemEachAfterTheirWaits) {
  play();
  World::Scope scope(*host);
  ItemManager* items = Norvo::Of(*host).itemManager.get();
  SceneObject* enemy = spawner().Spawn();
  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  brain->Fighting = false;
  auto* starter = enemy->AddComponent<AIItemStarter>();
  ItemSet guns{{Ref<ItemData>(items->GetItem(0)), Ref<ItemData>(items->GetItem(1))}, true, 20};  // one of two
  ItemSet caps{{Ref<ItemData>(items->GetItem(1))}, false, 5};
  starter->ItemSets = {guns, ItemSet{{}, true, 1}, caps};
  starter->timeWaitTmp = 1;  // the first wait's draw has its own test
  auto* inventory = enemy->GetComponent<CharacterInventory>();
  auto held = [&] {
    int n = 0;
    for (const Stack& s : inventory->Items) n += s->Num;
    return n;
  };
  const double start = host->time.time;
  ASSERT_TRUE(peers->tickUntil([&] { return starter->CurrentSet == 1; }, 100));
  EXPECT_EQ(held(), 1) << "one drawn from the set";
  EXPECT_TRUE(brain->Fighting);
  EXPECT_GE(starter->timeWaitTmp, 20);
  EXPECT_LE(starter->timeWaitTmp, 29);
  EXPECT_GE(host->time.time - start, 1 - 1e-3);
  const double first = host->time.time;

  LogCapture log(host->log());
  ASSERT_TRUE(peers->tickUntil([&] { return starter->CurrentSet == 2; }, 1600));
  EXPECT_GE(host->time.time - first, 20) << "the first set's NextTime";
  EXPECT_EQ(held(), 1);
  ASSERT_TRUE(peers->tickUntil([&] { return starter->CurrentSet == 3; }, 600));
  EXPECT_EQ(log.count(LogLevel::Warning, "Item set 1 of Enemy has no items"), 1) << "the empty set passes";
  EXPECT_EQ(held(), 2) << "every item of the last set";
  tick(1000);
  EXPECT_EQ(held(), 2) << "nothing after the last set";
}

TEST_F(Enemies, SetsWithoutWaitsComeOnePerFrame) {
  play();
  World::Scope scope(*host);
  ItemManager* items = Norvo::Of(*host).itemManager.get();
  SceneObject* enemy = spawner().Spawn();
  auto* starter = enemy->AddComponent<AIItemStarter>();
  const ItemSet cap{{Ref<ItemData>(items->GetItem(1))}, false, -10};
  starter->ItemSets = {cap, cap, cap};
  starter->timeWaitTmp = 0;
  for (int frame = 1; frame <= 3; ++frame) {
    tick();
    EXPECT_EQ(starter->CurrentSet, frame);
  }
}

TEST_F(Enemies, TheFirstSetWaitsHalfToAllOfTheWait) {
  play();
  World::Scope scope(*host);
  SceneObject* enemy = spawner().Spawn();
  float low = 1e9f, high = 0;
  for (int i = 0; i < 200; ++i) {
    auto* starter = enemy->AddComponent<AIItemStarter>();
    low = std::min(low, starter->timeWaitTmp);
    high = std::max(high, starter->timeWaitTmp);
    host->Destroy(starter);
  }
  EXPECT_GE(low, 30);
  EXPECT_LE(high, 60);
  EXPECT_GT(high - low, 20) << "drawn, not fixed";
}

// ---- The spawner.

TEST_F(Enemies, OffsetsAreWholeUnitsInsideTheArea) {
  RandomSource random(7);
  const struct {
    float scale;
    int low, high;  // x and z, high included
  } cases[] = {{1, 0, 0}, {1.9f, 0, 0}, {2, -1, 0}, {10, -5, 4}, {0, 0, 0}};
  for (const auto& c : cases) {
    std::set<int> xs, zs;
    for (int i = 0; i < 500; ++i) {
      const Vec3 p = EnemySpawner::OffsetIn(random, {0, 3, 0}, {c.scale, 1, c.scale});
      EXPECT_EQ(p.y, 3);
      xs.insert(static_cast<int>(p.x));
      zs.insert(static_cast<int>(p.z));
      EXPECT_EQ(p.x, std::floor(p.x));
    }
    EXPECT_EQ(*xs.begin(), c.low) << c.scale;
    EXPECT_EQ(*xs.rbegin(), c.high) << c.scale;
    EXPECT_EQ(*zs.begin(), c.low) << c.scale;
    EXPECT_EQ(*zs.rbegin(), c.high) << c.scale;
  }
}

TEST_F(Enemies, ASpawnerGivesAtMostMaxObjectAndAKillFreesAPlaceOnceTheBodyIsGone) {
  play();
  std::vector<SceneObject*> made;
  {
    World::Scope scope(*host);
    made = spawner().Spawn(5);
  }
  ASSERT_EQ(made.size(), 5u);
  EXPECT_EQ(std::count(made.begin(), made.end(), nullptr), 2) << "MaxObject 3: three and two nones";
  EXPECT_EQ(made[3], nullptr);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(made[i], nullptr);
    Vec3 p = made[i]->transform().position();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.z, 10);
    EXPECT_NEAR(p.y, 0, 0.01) << "on the ground below the area";
  }
  tick(5);
  for (SceneObject* m : made)
    if (m) {
      EXPECT_NE(CopyOn<CharacterSystem>(*client, m->GetComponent<NetworkIdentity>()->netId()), nullptr);
    }

  {
    World::Scope scope(*host);
    made[0]->GetComponent<CharacterSystem>()->ApplyDamage(255, Vec3::forward(), -1, 0);
  }
  tick(50);
  EXPECT_EQ(spawn(), nullptr) << "dead, but its body is still there";
  tick(300);  // the body goes 5 s after the death
  EXPECT_EQ(spawner().ObjectSpawnedCount(), 2);
  EXPECT_NE(spawn(), nullptr);
}

TEST_F(Enemies, AnAsleepSpawnerMakesNothingOnItsTimerButStillOnDemand) {
  play();
  World::Scope scope(*host);
  EnemySpawner& s = spawner();
  s.AutoSpawn = true;
  s.TimeSpawn = 0.1f;
  s.transform().setLocalScale({2, 1, 2});  // nobody within 2 m
  tick(50);
  EXPECT_FALSE(s.OnActive);
  EXPECT_EQ(s.ObjectSpawnedCount(), 0);
  EXPECT_NE(s.Spawn(), nullptr);

  s.transform().setLocalScale({30, 1, 30});
  tick(50);
  EXPECT_TRUE(s.OnActive);
  EXPECT_EQ(s.ObjectSpawnedCount(), 3) << "timed, up to MaxObject";
}

TEST_F(Enemies, NothingIsSpawnedFromNoTemplatesAGoneAreaOrANegativeCount) {
  play();
  World::Scope scope(*host);
  EnemySpawner& s = spawner();
  LogCapture log(host->log());
  EXPECT_TRUE(s.Spawn(-2).empty());
  EXPECT_EQ(log.count(LogLevel::Warning, "Enemy spawner Spawner was asked for -2 enemies"), 1);
  host->Destroy(host->Find("Area"));
  tick();
  EXPECT_EQ(s.Spawn(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Warning, "Enemy spawner Spawner: area 0 is gone"), 1);
  s.SubSpawner.clear();
  EXPECT_NE(s.Spawn(), nullptr) << "no areas: its own";
  s.ObjectSpawn.clear();
  EXPECT_EQ(s.Spawn(), nullptr);
  EXPECT_EQ(log.count(LogLevel::Warning, "Enemy spawner Spawner has no enemy templates"), 1);
  EXPECT_EQ(s.ObjectSpawnedCount(), 1);
}

// ---- One enemy between the machines.

TEST_F(Enemies, TheClientSeesAnEnemyWalkUpStrikeThroughTheServerAndDie) {
  play();
  SceneObject* enemy = spawn();
  ASSERT_NE(enemy, nullptr);
  const NetId id = enemy->GetComponent<NetworkIdentity>()->netId();
  tick(2);
  CharacterSystem* copy = CopyOn<CharacterSystem>(*client, id);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetComponent<AICharacterShooterNav>()->ObjectTarget, nullptr) << "the client runs no brain";

  auto* brain = enemy->GetComponent<AICharacterShooterNav>();
  ASSERT_TRUE(peers->tickUntil([&] {
    for (CharacterSystem* c : host->FindObjectsOfType<CharacterSystem>())
      if (c->object().tag == "Player" && c->HP < 100) return true;
    return false;
  }, 1500)) << "it walks up to a player and strikes";
  EXPECT_NE(brain->ObjectTarget, nullptr);
  EXPECT_LT(Distance(enemy->transform().position(), brain->ObjectTarget->transform().position()), 2.5f);
  tick(10);
  const CharacterSystem* struck =
      CopyOn<CharacterSystem>(*client, brain->ObjectTarget->GetComponent<NetworkIdentity>()->netId());
  ASSERT_NE(struck, nullptr);
  EXPECT_LT(struck->HP, 100) << "the client sees the hit";
  EXPECT_GT(Distance(copy->transform().position(), {10, 0, 10}), 5) << "the client's copy walked too";
  EXPECT_LT(Distance(copy->transform().position(), enemy->transform().position()), 1.5f);

  {
    World::Scope scope(*host);
    enemy->GetComponent<CharacterSystem>()->ApplyDamage(255, Vec3::forward(), -1, 0);
  }
  tick(10);
  EXPECT_FALSE(copy->IsAlive) << "the client sees it die";
}

}  // namespace
}  // namespace norvo::testing
