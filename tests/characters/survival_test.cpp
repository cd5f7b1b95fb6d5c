// Survival between a host and two clients: food and water that run out and hurt, the healing
// reserve, eating and drinking held to the maxima and to what the catalogue gives, the scoring of
// a death by hunger per kind, the animal's strike, footsteps and the remote upper-body pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../items/item_fixture.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "../support/test_data.h"
#include "characters/animal_character.h"
#include "characters/character_animation.h"
#include "characters/character_foot_step.h"
#include "characters/character_living.h"
#include "characters/fps_camera.h"
#include "characters/human_character.h"
#include "characters/player_character.h"
#include "characters/score_calls.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/apply_food.h"
#include "items/fps_item_tool.h"
#include "items/item_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"

namespace norvo::testing {
namespace {

// One character of the given kind with every survival part; the head camera is a child.
std::string Character(const std::string& kind) {
  return R"j({"object": {"name": ")j" + kind + R"j(", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor", "maxForwardSpeed": 1, "maxSidewaysSpeed": 1, "maxBackwardsSpeed": 1},
  {"type": "FPSRayActive"},
  {"type": "AudioSource"},
  {"type": "Animator", "controller": "figure"},
  {"type": ")j" + kind + R"j(", "HPmax": 200, "HP": 200, "Damage": 10, "DamageLength": 1.5,
   "MovementPreset": [{"MoveSpeed": 3, "MoveSpeedMax": 5, "UpperChestOffset": 0}]},
  {"type": "CharacterLiving"},
  {"type": "CharacterInventory"},
  {"type": "CharacterAnimation"},
  {"type": "CharacterFootStep", "FoodSteps": ["step"]}],
 "children": [{"name": "UpperChest"},
  {"name": "Body", "position": [0, 1, 0],
   "components": [{"type": "HitMark"}, {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.6, 0.3]}]},
  {"name": "Head", "position": [0, 1.6, 0], "components": [{"type": "FPSCamera"}]}]}})j";
}

// The parameters are there to be set, but with a single looping state and no transitions none of
// them changes the pose.
constexpr const char* kFigure = R"j({"parameters": [
  {"name": "Shoot", "type": "trigger"}, {"name": "Shoot_Type", "type": "int"}, {"name": "BodyState", "type": "int"},
  {"name": "Velocity", "type": "float"}, {"name": "UpperState", "type": "int"}, {"name": "LowerState", "type": "int"},
  {"name": "StateAnimation", "type": "int"}, {"name": "Attacking", "type": "trigger"}],
  "ikPass": true, "default": "Stand", "states": [{"name": "Stand", "duration": 1, "loop": true}]})j";

// A catalogue of one consumable that gives 250 of everything, so that only the maxima hold.
constexpr const char* kFeast = R"j({"object": {"name": "Feast", "components": [
  {"type": "ItemData", "ItemName": "Feast", "ItemFPS": {"template": "templates/test/feast_fps"}}]}})j";
constexpr const char* kFeastFps = R"j({"object": {"name": "Feast, held", "components": [
  {"type": "FPSItemUsing", "Item": {"template": "templates/test/feast_effect"},
   "ItemUsed": {"template": "templates/test/feast"}}]}})j";
constexpr const char* kFeastEffect = R"j({"object": {"name": "Feast, effect", "components": [
  {"type": "ApplyFood", "DrinkPlus": 250, "HealthPlus": 250, "FoodPlus": 250, "WaterPlus": 250}]}})j";

// Writes each scoring call down as a line of text, so a test can compare kinds, arguments and
// order in one go.
struct Scores : ScoreCalls {
  std::vector<std::string> calls;
  // The question mark records a kill reported without an owner connection, so it cannot pass for a
  // proper one.
  void PlayerKilled(NetworkConnection* owner) override { calls.push_back(owner ? "killed" : "killed?"); }
  void UpdateScore(int killer, int victim, int score) override {
    calls.push_back("update " + std::to_string(killer) + " " + std::to_string(victim) + " " + std::to_string(score));
  }
  void AddDead(int num, int id) override { calls.push_back("dead " + std::to_string(num) + " " + std::to_string(id)); }
  void AddScore(int num, int id) override {
    calls.push_back("score " + std::to_string(num) + " " + std::to_string(id));
  }
};

}  // namespace

struct Survival : ::testing::TestWithParam<const char*> {
  void SetUp() override {
    // The templates go into the shared folder before the worlds that load them are made.
    for (const char* kind : {"HumanCharacter", "PlayerCharacter", "AnimalCharacter"})
      data.write(std::string("templates/test/") + kind + ".json", Character(kind));
    data.write("animation/figure.json", kFigure);
    std::filesystem::create_directories(data.path("audio"));
    std::filesystem::copy_file(std::string(NORVO_DATA_DIR) + "/audio/step.wav", data.path("audio/step.wav"));
    data.write("templates/test/feast.json", kFeast);
    data.write("templates/test/feast_fps.json", kFeastFps);
    data.write("templates/test/feast_effect.json", kFeastEffect);
    data.scene("level", R"j({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]},
      {"name": "Items", "components": [{"type": "ItemManager", "ItemsList": [{"template": "templates/test/feast"}]}]}]})j");
    // The worlds are built on the data folder, so the files above must be written by now.
    peers = std::make_unique<Peers>(data.dir());
    host = &peers->add("host");
    c1 = &peers->add("c1");
    c2 = &peers->add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      // Each machine registers the same three templates, because a client has to build its own
      // copy of whatever the host spawns.
      for (const char* kind : {"HumanCharacter", "PlayerCharacter", "AnimalCharacter"})
        Peers::peer(*w).RegisterSpawnable(std::string("templates/test/") + kind);
      SceneObject* managers = w->CreateObject("Managers");
      auto* game = managers->AddComponent<GameManager>();
      game->IsBattleStart = true;
      // The two managers are put in place by hand in each world's own Norvo, so the three machines
      // do not share them.
      w->local<Norvo>().gameManager = Ref<GameManager>(game);
      w->local<Norvo>().itemManager = Ref<ItemManager>(w->FindObjectOfType<ItemManager>());
    }
    ScoreCalls::Plug(*host, &scores);
    // The listener creates the players, so it is set before the host starts and connections can
    // arrive.
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    address = Address();
    // The port is read back from the running host, and the clients connect to that one.
    address.port = Peers::peer(*host).port();
    Norvo::Of(*host).gameManager->PlayerNetID = 0;
    peers->tick(2);
  }

  NetId join(World* w) {
    NetworkIdentity* mine = peers->JoinAsPlayer(*host, *w, address);
    EXPECT_NE(mine, nullptr);
    if (!mine) return {};
    Norvo::Of(*w).gameManager->PlayerNetID = mine->object().GetComponent<CharacterSystem>()->NetID;
    peers->tick(25);
    return mine->netId();
  }
  // The first client's character, seen by all three machines.
  NetId joinBoth() {
    const NetId id = join(c1);
    join(c2);
    return id;
  }
  template <class T>
  std::vector<T*> copies(NetId id) {
    return {CopyOn<T>(*host, id), CopyOn<T>(*c1, id), CopyOn<T>(*c2, id)};
  }
  template <class T>
  T& server(NetId id) {
    return *CopyOn<T>(*host, id);
  }
  void seconds(float s) { peers->tick(static_cast<int>(std::lround(s / 0.02f))); }
  // Every machine's copy agrees on needs, HP and (for the human kind) the reserve.
  void expectAgreed(NetId id) {
    CharacterLiving& l = server<CharacterLiving>(id);
    for (CharacterLiving* copy : copies<CharacterLiving>(id)) {
      EXPECT_EQ(copy->Hungry, l.Hungry) << copy->world().name();
      EXPECT_EQ(copy->Water, l.Water) << copy->world().name();
    }
    for (CharacterSystem* copy : copies<CharacterSystem>(id))
      EXPECT_EQ(copy->HP, server<CharacterSystem>(id).HP) << copy->world().name();
    for (HumanCharacter* copy : copies<HumanCharacter>(id))
      if (copy) {
        EXPECT_EQ(copy->Pill, server<HumanCharacter>(id).Pill) << copy->world().name();
      }
  }

  // Declared before the peers so that the folder is still there while their worlds are being
  // destroyed.
  TestData data;
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  TransportSettings address;
  Scores scores;
  // Spawns the human kind unless a test assigns another before a client joins.
  CharacterPlayers players{"templates/test/HumanCharacter"};
};

TEST_F(Survival, EmptyFoodAndWaterCostHpEverySecondOnEveryMachine) {
  const NetId id = joinBoth();
  struct Case {
    uint8_t food, water;
    int perSecond;
  };
  // An empty stomach costs 1 HP a second and thirst 2; when both are empty the costs add up to 3.
  for (const Case& c : {Case{0, 100, 1}, Case{100, 0, 2}, Case{0, 0, 3}}) {
    CharacterLiving& living = server<CharacterLiving>(id);
    CharacterSystem& body = server<CharacterSystem>(id);
    // Back to full for each case, so the worst one, 21 s at 3 a second, takes 63 and cannot kill.
    body.SetSyncVar<&DamageManager::HP>(200);
    living.SetSyncVar<&CharacterLiving::Hungry>(c.food);
    living.SetSyncVar<&CharacterLiving::Water>(c.water);
    // Lets the new values take hold before the reading, so the 20 s that follow hold exactly 20
    // charges.
    seconds(1);
    const int before = body.HP;
    seconds(20);
    EXPECT_EQ(before - body.HP, 20 * c.perSecond) << int(c.food) << " " << int(c.water);
    EXPECT_EQ(living.Hungry, c.food == 0 ? 0 : c.food - 1) << "stays at 0; else 1 in 15 s";
    // Each case runs 21 s in all, which holds two of water's 10 s intervals and one of food's 15
    // s.
    EXPECT_EQ(living.Water, c.water == 0 ? 0 : c.water - 2) << "stays at 0; else 1 in 10 s";
    expectAgreed(id);
  }
}

// A death by hunger is the victim's own: the human kind reports it as a kill by itself, the
// others count only the death.
TEST_P(Survival, ADeathByHungerIsTheVictimsOwnAndScoresPerKind) {
  // Assigned in place, since the host already holds a pointer to this object, and before the join,
  // since that is when the character is made.
  players = CharacterPlayers{std::string("templates/test/") + GetParam()};
  const NetId id = join(c1);
  CharacterSystem& body = server<CharacterSystem>(id);
  body.SetSyncVar<&DamageManager::HP>(3);
  server<CharacterLiving>(id).SetSyncVar<&CharacterLiving::Hungry>(0);
  // Three points at one a second are gone after about 3 s; the rest is margin for the timer and
  // for the death to reach the client.
  seconds(4.5f);
  ASSERT_FALSE(body.IsAlive);
  EXPECT_EQ(body.LastHitByID, body.NetID);
  const std::string me = std::to_string(body.NetID);
  const std::vector<std::string> expected =
      std::string(GetParam()) == "HumanCharacter" ? std::vector<std::string>{"killed", "update " + me + " " + me + " 1"}
                                                  : std::vector<std::string>{"dead 1 " + me};
  // The whole list is compared, so an extra or repeated call fails as well as a wrong one.
  EXPECT_EQ(scores.calls, expected);
  EXPECT_EQ(CopyOn<CharacterSystem>(*c1, id)->IsAlive, false);
}
INSTANTIATE_TEST_SUITE_P(Kinds, Survival, ::testing::Values("HumanCharacter", "PlayerCharacter", "AnimalCharacter"));

TEST_F(Survival, AComputerCharactersDeathScoresNothing) {
  for (const char* kind : {"HumanCharacter", "PlayerCharacter", "AnimalCharacter"}) {
    // Makes the host the current world while objects are created and damaged in it.
    World::Scope scope(*host);
    SceneObject* creature = host->Instantiate(*host->templates().Load(std::string("templates/test/") + kind),
                                             Vec3{6, 0.05f, 0}, Quat::identity());
    // Spawned without a connection, so no player owns it; that is the difference from the
    // characters made by join.
    ASSERT_TRUE(Peers::peer(*host).Spawn(creature));
    auto* body = creature->GetComponent<CharacterSystem>();
    // 250 is more than the 200 HP, so a single hit kills.
    body->ApplyDamage(250, Vec3::up(), 4, 0);
    EXPECT_FALSE(body->IsAlive) << kind;
  }
  peers->tick(5);
  EXPECT_TRUE(scores.calls.empty());
}

TEST_F(Survival, ThePillReserveSaturatesAndHealsAPointASecondWhileItLasts) {
  const NetId id = joinBoth();
  HumanCharacter& human = server<HumanCharacter>(id);
  HumanCharacter& mine = *CopyOn<HumanCharacter>(*c1, id);
  human.SetSyncVar<&HumanCharacter::Pill>(50);
  ServerGrants(*host, id, 0, 1);
  {
    World::Scope scope(*c1);
    mine.UsePill(200);
  }
  peers->tick(3);
  EXPECT_EQ(human.Pill, 100);
  human.SetSyncVar<&DamageManager::HP>(50);
  seconds(110);
  EXPECT_EQ(human.HP, 150) << "a hundred points, no more";
  EXPECT_EQ(human.Pill, 0);
  expectAgreed(id);

  // The reserve is spent at full HP too.
  human.SetSyncVar<&DamageManager::HP>(200);
  human.SetSyncVar<&HumanCharacter::Pill>(10);
  seconds(10.5f);
  EXPECT_EQ(human.Pill, 0);
  EXPECT_EQ(human.HP, 200);
}

// Eating, drinking and healing stop at the maxima, and the server gives no more than the
// consumable spent gives, whatever the client asks; one unit gives each of its gifts once.
TEST_F(Survival, UsesSaturateAtTheMaximaAndAreHeldToTheCatalogue) {
  const NetId id = joinBoth();
  ServerGrants(*host, id, 0, 2);
  CharacterLiving& living = server<CharacterLiving>(id);
  CharacterSystem& body = server<CharacterSystem>(id);
  CharacterLiving& mine = *CopyOn<CharacterLiving>(*c1, id);
  auto use = [&](uint8_t num) {
    World::Scope scope(*c1);
    mine.Eating(num);
    mine.Drinking(num);
    mine.Healing(num);
  };
  living.SetSyncVar<&CharacterLiving::Hungry>(90);
  living.SetSyncVar<&CharacterLiving::Water>(90);
  body.SetSyncVar<&DamageManager::HP>(190);
  use(200);
  peers->tick(10);
  EXPECT_EQ(living.Hungry, 100);
  EXPECT_EQ(living.Water, 100);
  EXPECT_EQ(body.HP, 200);
  expectAgreed(id);

  World::Scope scope(*host);
  auto* tool = dynamic_cast<FPSItemTool*>(Norvo::Of(*host).itemManager->ItemsList[0]->ItemFPS.get());
  ApplyFood* gift = tool->Item->GetComponent<ApplyFood>();
  gift->FoodPlus = gift->WaterPlus = gift->HealthPlus = 30;
  living.SetSyncVar<&CharacterLiving::Hungry>(10);
  living.SetSyncVar<&CharacterLiving::Water>(10);
  body.SetSyncVar<&DamageManager::HP>(10);
  use(200);
  peers->tick(10);
  EXPECT_EQ(living.Hungry, 40);
  EXPECT_EQ(living.Water, 40);
  EXPECT_EQ(body.HP, 40);
  expectAgreed(id);
}

// A remote owner's use gives only when a unit the server gave it is spent, once per unit and at
// the item's rate; a health its own store reports never heals.
TEST_F(Survival, UsesGiveOnlyForAUnitSpentAndALoadedHealthNeverHeals) {
  const NetId id = joinBoth();
  HumanCharacter& human = server<HumanCharacter>(id);
  CharacterLiving& living = server<CharacterLiving>(id);
  HumanCharacter& mine = *CopyOn<HumanCharacter>(*c1, id);
  CharacterLiving& mineLiving = *CopyOn<CharacterLiving>(*c1, id);
  auto useAll = [&] {
    World::Scope scope(*c1);
    for (int i = 0; i < 5; ++i) {
      mine.UseHeal(50);
      mine.UsePill(50);
      mineLiving.Eating(50);
      mineLiving.Drinking(50);
      mineLiving.Healing(50);
    }
  };
  auto hurt = [&] {
    human.SetSyncVar<&DamageManager::HP>(20);
    human.SetSyncVar<&HumanCharacter::Pill>(0);
    living.SetSyncVar<&CharacterLiving::Hungry>(20);
    living.SetSyncVar<&CharacterLiving::Water>(20);
  };
  struct Case {
    const char* name;
    int units;
    uint8_t hp, pill, food, water;
  };
  const Case cases[] = {
      {"no unit given", 0, 20, 0, 20, 20},
      {"one unit: each gift once", 1, 70, 50, 70, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hurt();
    if (c.units > 0) ServerGrants(*host, id, 0, c.units);
    useAll();
    peers->tick(3);
    EXPECT_EQ(human.HP, c.hp);
    EXPECT_EQ(human.Pill, c.pill);
    EXPECT_EQ(living.Hungry, c.food);
    EXPECT_EQ(living.Water, c.water);
  }

  // A record's health from the owner's own store, at any time of a life, only ever lowers HP.
  human.SetSyncVar<&DamageManager::HP>(20);
  {
    World::Scope scope(*c1);
    mine.Command<&CharacterSystem::CmdLoadedHealth>(uint8_t{200});
  }
  peers->tick(3);
  EXPECT_EQ(human.HP, 20);
}

// The held consumable's effect, made on the holder's machine, feeds through the server.
TEST_F(Survival, TheFoodEffectGivesItsHolderWhatItCarries) {
  const NetId id = joinBoth();
  ServerGrants(*host, id, 0, 1);
  server<CharacterLiving>(id).SetSyncVar<&CharacterLiving::Hungry>(10);
  server<CharacterSystem>(id).SetSyncVar<&DamageManager::HP>(100);
  {
    World::Scope scope(*c1);
    SceneObject* holder = &CopyOn<CharacterSystem>(*c1, id)->object();
    auto* tool = dynamic_cast<FPSItemTool*>(Norvo::Of(*c1).itemManager->ItemsList[0]->ItemFPS.get());
    ApplyFood* gift = tool->Item->GetComponent<ApplyFood>();
    gift->FoodPlus = 40;
    gift->HealthPlus = 5;
    gift->DrinkPlus = 20;
    gift->WaterPlus = 0;
    c1->Instantiate(*tool->Item.get(), Vec3::zero(), Quat::identity(), holder);
  }
  peers->tick(5);
  EXPECT_EQ(server<CharacterLiving>(id).Hungry, 50);
  EXPECT_EQ(server<CharacterSystem>(id).HP, 105);
  EXPECT_EQ(server<HumanCharacter>(id).Pill, 20);
  EXPECT_TRUE(c1->FindObjectsOfType<ApplyFood>().empty()) << "the effect goes at once";
  expectAgreed(id);
}

TEST_F(Survival, AnAnimalStandsStillAfterAStrikeAndHitsWithinReachAndAngle) {
  World::Scope scope(*host);
  auto spawn = [&](const char* kind, Vec3 at) {
    SceneObject* o = host->Instantiate(*host->templates().Load(std::string("templates/test/") + kind), at,
                                       Quat::identity());
    EXPECT_TRUE(Peers::peer(*host).Spawn(o));
    return o->GetComponent<CharacterSystem>();
  };
  auto* animal = static_cast<AnimalCharacter*>(spawn("AnimalCharacter", Vec3{0, 0.05f, 0}));
  // Set before the strike, as this animal is run by the server and has no player behind it.
  animal->isServerControl = true;
  struct Target {
    const char* where;
    Vec3 at;
    bool struck;
  };
  // 1.48 radians is about 85 degrees. The first three stand 1.2 away, within the DamageLength of
  // 1.5, so they differ by angle alone; the last is straight ahead but too far.
  const std::vector<Target> targets = {{"ahead", {0, 0.05f, 1.2f}, true},
                                       {"beside, 85 degrees off", {1.2f * std::sin(1.48f), 0.05f, 1.2f * std::cos(1.48f)}, true},
                                       {"behind", {0, 0.05f, -1.2f}, false},
                                       {"ahead, out of reach", {0, 0.05f, 3.5f}, false}};
  std::vector<CharacterSystem*> victims;
  for (const Target& t : targets) victims.push_back(spawn("PlayerCharacter", t.at));
  peers->tick(10);

  // Starts the half second of standing still; the damage is dealt by DoAttack on the next line.
  animal->PlayAttackAnimation(true, 0);
  animal->DoAttack();
  peers->tick(3);
  for (size_t i = 0; i < targets.size(); ++i)
    EXPECT_EQ(victims[i]->HP < 200, targets[i].struck) << targets[i].where;

  // Still for half a second after the strike started, then free to move.
  animal->MoveTo(Vec3::forward());
  // Three ticks, 0.06 s, have passed. The two later checks come at 0.46 s and 0.66 s, on either
  // side of the half second.
  EXPECT_EQ(animal->Motor->inputMoveDirection.magnitude(), 0);
  seconds(0.4f);
  animal->MoveTo(Vec3::forward());
  EXPECT_EQ(animal->Motor->inputMoveDirection.magnitude(), 0);
  seconds(0.2f);
  animal->MoveTo(Vec3::forward());
  EXPECT_GT(animal->Motor->inputMoveDirection.magnitude(), 0);
}

// Steps by distance: counted as the resets of the distance walked.
TEST_F(Survival, AStepSoundsEveryThreeUnitsWalkedAndOnLandingAfterAFlight) {
  const NetId id = join(c1);
  CharacterSystem& mine = *CopyOn<CharacterSystem>(*c1, id);
  CharacterFootStep& steps = *mine.GetComponent<CharacterFootStep>();
  int sounded = 0;
  auto run = [&](int frames, Vec3 walk) {
    for (int i = 0; i < frames; ++i) {
      // The distance grows while walking and drops only when a step resets it, so a lower value
      // after the tick means one step.
      const float before = steps.delay;
      {
        World::Scope scope(*c1);
        // Asked again before each tick, so the walk goes on for the whole run.
        mine.MoveTo(walk);
      }
      peers->tick();
      if (steps.delay < before) ++sounded;
    }
  };
  run(100, Vec3::zero());
  EXPECT_EQ(sounded, 0) << "standing still";
  // At 3 units a step, 6.6 holds two whole steps and leaves 0.6 over.
  run(110, Vec3::forward());  // 3 m/s for 2.2 s: 6.6 m
  EXPECT_EQ(sounded, 2);

  // In the air the distance counts but no step sounds; the landing sounds one at once.
  run(1, Vec3::zero());
  sounded = 0;
  steps.delay = 0;
  // With the motor off it can neither move the body nor set grounded again, so the test has both
  // in its own hands.
  mine.Motor->SetEnabled(false);
  mine.Motor->grounded = false;
  for (int i = 0; i < 50; ++i) {
    World::Scope scope(*c1);
    // 50 moves of 0.08 make 4 units, more than one step's length, so a step is due by the end of
    // the flight.
    mine.transform().setPosition(mine.transform().position() + Vec3{0, 0, 0.08f});
    peers->tick();
  }
  EXPECT_EQ(sounded, 0);
  // The distance has passed the step length without a reset, so the step is held back and not
  // lost.
  EXPECT_GE(steps.delay, steps.Delay);
  mine.Motor->grounded = true;
  // Taken just before the tick that sees the ground again; the drop after it is the landing step.
  const float before = steps.delay;
  peers->tick();
  EXPECT_LT(steps.delay, before) << "one step on landing";
}

TEST_F(Survival, TheRemoteUpperBodyFollowsTheOwnersPitchOneSendIntervalLater) {
  const NetId id = joinBoth();
  CharacterAnimation& mine = *CopyOn<CharacterAnimation>(*c1, id);
  CharacterAnimation& theirs = *CopyOn<CharacterAnimation>(*c2, id);
  // A second for the joining traffic to settle, so that the pitch set next is what the remote copy
  // receives.
  seconds(1);
  {
    World::Scope scope(*c1);
    mine.headCamera->setLocalRotation(Quat::Euler(30, 0, 0));
  }
  peers->tick();
  // Looking 30 degrees down about the head's x axis becomes -30 about the upper body's z axis.
  EXPECT_LT(Angle(mine.UpperBodyRotation, Quat::Euler(0, 0, -30)), 0.1f) << "at once on the owner";
  const float interval = 1 / CopyOn<CharacterSystem>(*c1, id)->currentSendingRate;
  // One interval until the owner sends, plus 0.2 s for the message to travel and be handled.
  seconds(interval + 0.2f);
  EXPECT_NEAR(theirs.cameraRotationSync, 30, 0.01f);
  // The angle has arrived, but the remote body turns towards it over time, so another interval
  // passes before the pose is checked.
  seconds(interval);
  EXPECT_LT(Angle(theirs.UpperBodyRotation, Quat::Euler(0, 0, -30)), 1.0f);
  // Checks the skeleton itself, as a correct UpperBodyRotation would not show unless it were
  // applied to the bone.
  Transform* chest = CopyOn<Animator>(*c2, id)->GetBoneTransform(CharacterAnimation::kUpperChest);
  EXPECT_LT(Angle(chest->localRotation(), Quat::Euler(0, 0, -30)), 1.0f) << "the bone is turned";
}

}  // namespace norvo::testing
