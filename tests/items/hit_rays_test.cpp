// Hits on a shooting range: the seeded pellets, what one pellet goes through and what stops it,
// the caster's own body, melee in front and behind, hit boxes scaling damage by part and armour,
// blasts credited to the thrower, and the same shot cast on a server and a client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/replication/net_harness.h"
#include "../support/expect_vector.h"
#include "../support/test_data.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/crosshair.h"
#include "items/explosion.h"
#include "items/fps_item_equipment.h"
#include "items/fps_item_throw.h"
#include "items/fps_ray_active.h"
#include "items/hit_mark.h"
#include "items/item_equipment.h"
#include "items/item_manager.h"
#include "items/projectile.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/physics/rigidbody.h"

namespace norvo::testing {

// Writes down every hit its object hears.
class HitRecorder : public Component {
 public:
  std::vector<DamagePackage> hits, tests;
  void OnHit(DamagePackage pack) { hits.push_back(pack); }
  void OnHitTest(DamagePackage pack) { tests.push_back(pack); }
};
NORVO_COMPONENT(HitRecorder, Component) { type.methods<&Self::OnHit, &Self::OnHitTest>(); }

namespace {

// A box that hears hits, at `x, y, z`.
std::string Box(const char* name, float x, float y, float z, const char* extra = "") {
  return std::string(R"({"name": ")") + name + R"(", )" + extra + R"("position": [)" + std::to_string(x) + ", " +
         std::to_string(y) + ", " + std::to_string(z) + R"(], "components": [
    {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}, {"type": "HitRecorder"}]})";
}

// A damageable thing of three hit boxes (head x2, body x1, legs x0.75) standing at `x, z`.
std::string Thing(const char* name, float x, float z) {
  auto part = [](const char* part, float y, float mult) {
    return std::string(R"({"name": ")") + part + R"(", "position": [0, )" + std::to_string(y) + R"(, 0],
      "components": [{"type": "HitMark", "DamageMult": )" + std::to_string(mult) + R"(},
                     {"type": "BoxCollider", "size": [0.5, 0.5, 0.3]}, {"type": "HitRecorder"}]})";
  };
  return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", 0, " +
         std::to_string(z) + R"(], "components": [{"type": "NetworkIdentity"}, {"type": "DamageManager"}],
    "children": [)" + part("Legs", 0.5f, 0.75f) + ", " + part("Body", 1.0f, 1.0f) + ", " + part("Head", 1.5f, 2.0f) +
         "]}";
}

// A character whose held item has a crosshair.
std::string Player(const char* name, float x) {
  return std::string(R"({"name": ")") + name + R"(", "position": [)" + std::to_string(x) + R"(, 0.05, -20],
    "components": [{"type": "NetworkIdentity"}, {"type": "CharacterController"}, {"type": "CharacterMotor"},
                   {"type": "CharacterInventory"}, {"type": "CharacterSystem", "MovementPreset": [{}]}],
    "children": [{"name": "Held", "components": [{"type": "FPSItemEquipment"}, {"type": "Crosshair"}]}]})";
}

// Lanes along +z, each shot from z = 0 at height 1: the shooter's own shield at x 0, three boxes
// in a row at x 10, a wall tagged "scene" between boxes at x 20, the thing at x 30 (and a second
// one beside it, out of the lane), things to sweep at x 40.
std::string RangeScene() {
  return std::string(R"({"objects": [
    {"name": "Managers", "components": [{"type": "NorvoManager"}, {"type": "GameManager", "IsBattleStart": true}]},
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]},
    {"name": "Shooter", "tag": "Player", "position": [0, 1, 0],
     "components": [{"type": "FPSRayActive"}, {"type": "BoxCollider", "size": [0.4, 0.4, 0.4]}],
     "children": [)") + Box("Shield", 0, 0, 1) + "]},\n" +
         Box("Stranger", 0, 1, 3, R"("tag": "Player", )") + ",\n" + Box("Target", 0, 1, 5) + ",\n" +
         Box("First", 10, 1, 3) + ",\n" + Box("Second", 10, 1, 4) + ",\n" + Box("Third", 10, 1, 5) + ",\n" +
         Box("Fourth", 10, 1, 6) + ",\n" + Box("Before", 20, 1, 3) + ",\n" +
         Box("Wall", 20, 1, 4, R"("tag": "scene", )") + ",\n" + Box("Behind", 20, 1, 5) + ",\n" +
         Thing("Thing", 30, 5) + ",\n" + Thing("Mate", 33, 5) + ",\n" + Box("Front", 40, 1, 1) + ",\n" + Box("Back", 40, 1, -1) + ",\n" +
         Player("Me", -10) + ",\n" + Player("Host", -20) + "]}";
}

const std::vector<std::string>& Names() {
  static const std::vector<std::string> names{"Shield", "Stranger", "Target", "First", "Second", "Third",
                                              "Fourth", "Before",   "Wall",   "Behind", "Front", "Back"};
  return names;
}

ShotCast Straight(float laneX, uint8_t penetrate, uint8_t damage = 10) {
  ShotCast shot;
  shot.origin = {laneX, 1, 0};
  shot.direction = {0, 0, 1};
  shot.num = 1;
  shot.seed = 0;
  shot.damage = damage;
  shot.distance = 50;
  shot.penetrate = penetrate;
  shot.id = 7;
  shot.team = 2;
  return shot;
}

struct Range : ::testing::Test {
  Range() {
    data.scene("range", RangeScene());
    data.write("templates/test/blast.json", R"({"object": {"name": "Blast", "components": [
      {"type": "Explosion", "Radius": 5, "Force": 50, "Damage": 30, "IgnoreTeam": true}]}})");
    data.write("templates/test/grenade.json", R"({"object": {"name": "Grenade", "components": [
      {"type": "Projectile", "Duration": 0.1, "Spawn": {"template": "templates/test/blast"}}]}})");
    peers = std::make_unique<Peers>(data.dir());
    host = &peers->add("host");
    host->scenes().LoadScene("range");
    EXPECT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers->tick(2);
  }

  // A client of the host, with every scene object spawned on it.
  World* join() {
    World* client = &peers->add("client");
    client->scenes().LoadScene("range");
    TransportSettings address = Address();
    address.port = Peers::peer(*host).port();
    EXPECT_TRUE(Peers::peer(*client).StartClient(address));
    EXPECT_TRUE(peers->tickUntil([&] {
      SceneObject* thing = client->Find("Thing");
      return thing && thing->GetComponent<NetworkIdentity>()->netId() != 0;
    }));
    peers->tick(2);
    return client;
  }

  static HitRecorder* recorder(World* w, const std::string& path) {
    return w->Find(path)->GetComponent<HitRecorder>();
  }
  static size_t heard(World* w, const std::string& path) { return recorder(w, path)->hits.size(); }
  static FPSRayActive* caster(World* w) { return w->Find("Shooter")->GetComponent<FPSRayActive>(); }
  static DamageManager* thing(World* w) { return w->Find("Thing")->GetComponent<DamageManager>(); }

  TestData data;
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
};

TEST(Pellets, FollowTheSeededGeneratorOnEveryDevice) {
  // The golden directions of seed 42: a change of generator changes what every peer hits.
  const std::vector<Vec3> golden = FPSRayActive::PelletDirections({0, 0, 1}, 3, 10, 42);
  const Vec3 expected[] = {{0.005f, -0.006f, 1.009f}, {-0.009f, -0.005f, 0.995f}, {0.004f, -0.005f, 0.996f}};
  ASSERT_EQ(golden.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(golden[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(golden[i].y, expected[i].y);
    EXPECT_FLOAT_EQ(golden[i].z, expected[i].z);
  }
  for (Vec3 d : FPSRayActive::PelletDirections({0, 0, 1}, 12, 200, 0)) EXPECT_EQ(d, Vec3(0, 0, 1)) << "seed 0";
  for (Vec3 d : FPSRayActive::PelletDirections({0, 0, 1}, 12, 0, 9)) EXPECT_EQ(d, Vec3(0, 0, 1)) << "spread 0";
  EXPECT_TRUE(FPSRayActive::PelletDirections({0, 0, 1}, 0, 10, 9).empty());
}

TEST_F(Range, APelletGoesThroughAsManyThingsAsItsBudgetAndStopsAtAWall) {
  struct Case {
    float lane;
    uint8_t penetrate;
    std::vector<std::string> hit;
  };
  const Case cases[] = {
      {10, 3, {"First", "Second", "Third"}},
      {10, 1, {"First"}},
      {10, 0, {"First"}},  // no budget counts as one
      {20, 3, {"Before", "Wall"}},
      // The shooter's own shield and a "Player"-tagged thing are passed over.
      {0, 1, {"Target"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "lane " << c.lane << " budget " << int(c.penetrate));
    std::map<std::string, size_t> before;
    for (const std::string& name : Names()) before[name] = heard(host, name);
    EXPECT_TRUE(caster(host)->ShootRay(Straight(c.lane, c.penetrate)));
    for (const std::string& name : Names()) {
      const bool expected = std::find(c.hit.begin(), c.hit.end(), name) != c.hit.end();
      EXPECT_EQ(heard(host, name) - before[name], expected ? 1u : 0u) << name;
    }
  }
  const DamagePackage& pack = recorder(host, "Wall")->hits.back();
  EXPECT_NEAR(pack.Position.z, 3.8f, 1e-3f);
  EXPECT_NEAR(pack.Normal.z, -1, 1e-3f);
  EXPECT_EQ(pack.Direction, Vec3(0, 0, 1));
  EXPECT_EQ(pack.Damage, 10);
  EXPECT_EQ(pack.ID, 7);
  EXPECT_EQ(pack.Team, 2);

  // The test form shows the hit without dealing it; the single ray takes the nearest thing,
  // whatever it is, and the shot of 100 units skips only the caster's own object.
  EXPECT_TRUE(caster(host)->ShootRayTest(Straight(10, 3)));
  EXPECT_EQ(recorder(host, "Third")->tests.size(), 1u);
  EXPECT_TRUE(caster(host)->ShootSingleRay(Straight(0, 3)));
  EXPECT_EQ(heard(host, "Shield"), 1u);
  caster(host)->ShootRayOnce({10, 1, 0}, {0, 0, 1}, 7, 2);
  EXPECT_EQ(recorder(host, "First")->hits.back().Damage, 50);
  EXPECT_FALSE(caster(host)->ShootRay(Straight(60, 3))) << "an empty lane";
}

TEST_F(Range, MeleeHitsWhatIsInFrontAndMissesWhatIsBehind) {
  OverlapCast sweep{{40, 1, 0}, {0, 0, 1}, 15, 1.5f, 0.5f, 7, 2};
  EXPECT_TRUE(caster(host)->OverlapTest(sweep));
  EXPECT_EQ(heard(host, "Front"), 0u) << "the test tells nobody";
  EXPECT_TRUE(caster(host)->Overlap(sweep));
  ASSERT_EQ(heard(host, "Front"), 1u);
  EXPECT_EQ(heard(host, "Back"), 0u);
  const DamagePackage& pack = recorder(host, "Front")->hits[0];
  EXPECT_EQ(pack.Position, Vec3(40, 1, 1));
  EXPECT_EQ(pack.Normal, Vec3(0, 0, 1));
  EXPECT_EQ(pack.Damage, 15);
  sweep.direction = {0, 0, -1};
  EXPECT_TRUE(caster(host)->Overlap(sweep));
  EXPECT_EQ(heard(host, "Back"), 1u);
  sweep.direction = {1, 0, 0};
  EXPECT_FALSE(caster(host)->Overlap(sweep)) << "both lie 90 degrees off";
}

TEST_F(Range, AHitBoxScalesDamageByItsPartAndTheArmourWornOverIt) {
  SceneObject* sticker = host->CreateObject("Sticker");
  sticker->AddComponent<ItemSticker>();
  SceneObject* worn = host->CreateObject("Worn");
  auto* armour = worn->AddComponent<ItemEquipment>();
  worn->transform().SetParent(&sticker->transform());
  auto* box = host->CreateObject("Box")->AddComponent<HitMark>();
  box->Armor = Ref<ItemSticker>(sticker->GetComponent<ItemSticker>());
  struct Case {
    float mult;
    float armour;
    uint8_t damage;
    uint8_t through;
  };
  const Case cases[] = {
      {2, 0.5f, 10, 10}, {1, 0.3f, 10, 7}, {4, 0, 100, 255},  // no byte wrap to 144
      {1, 1.5f, 50, 0},                                     // armour beyond all: nothing
      {1, -0.5f, 50, 50},                                   // armour below none: no bonus
      {0.75f, 0, 10, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x" << c.mult << " armour " << c.armour << " on " << int(c.damage));
    box->DamageMult = c.mult;
    armour->Armor = c.armour;
    EXPECT_EQ(box->DamageThrough(c.damage), c.through);
  }
  worn->transform().SetParent(nullptr);
  box->DamageMult = 2;
  EXPECT_EQ(box->DamageThrough(10), 20) << "nothing worn";

  // Through a shot: the head's x2 reaches the thing's HP, the boxes are on the hit-box layer.
  caster(host)->ShootRay(Straight(30, 1, 10));
  EXPECT_EQ(thing(host)->HP, 90) << "the body box, x1";
  ShotCast atHead = Straight(30, 1, 10);
  atHead.origin.y = 1.5f;
  caster(host)->ShootRay(atHead);
  EXPECT_EQ(thing(host)->HP, 70);
  EXPECT_EQ(host->Find("Thing/Head")->layer(), 8);
}

TEST_F(Range, AGrenadesBlastIsCreditedToTheThrowerAndHurtsEachThingOnce) {
  // Another thing of the thrower's team, and a loose crate, both within reach.
  SceneObject* mate = host->Find("Mate");
  mate->GetComponent<DamageManager>()->Team = 2;
  const std::string crateData = R"({"object": {"name": "Crate", "components": [
      {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "mass": 2}]}})";
  data.write("templates/test/crate.json", crateData);
  SceneObject* crate = host->Instantiate(*host->templates().Load("templates/test/crate"), Vec3{27, 1, 5},
                                         Quat::identity());
  SceneObject* core = host->Instantiate(*host->Find("Target"), Vec3{30, 2, 5}, Quat::identity());
  peers->tick(1);

  SceneObject* grenade =
      host->Instantiate(*host->templates().Load("templates/test/grenade"), Vec3{30, 2, 5}, Quat::identity());
  auto* projectile = grenade->GetComponent<Projectile>();
  projectile->OwnerID = 7;
  projectile->OwnerTeam = 2;
  ASSERT_TRUE(peers->tickUntil([&] { return host->Find("Blast") != nullptr; }, 20));
  peers->tick(2);

  EXPECT_EQ(thing(host)->HP, 40) << "30 x2 through the head, the box nearest the blast, once, though the blast "
                                     "reached all three boxes";
  size_t told = 0;
  for (const char* part : {"Thing/Legs", "Thing/Body", "Thing/Head"}) {
    HitRecorder* r = recorder(host, part);
    told += r->hits.size() + r->tests.size();
    for (const DamagePackage& pack : r->hits) {
      EXPECT_EQ(pack.ID, 7);
      EXPECT_EQ(pack.Team, 2) << "the thrower's team, with IgnoreTeam";
      EXPECT_EQ(pack.Damage, 30);
    }
  }
  EXPECT_GE(told, 2u) << "the other boxes still show the impact";
  EXPECT_EQ(mate->GetComponent<DamageManager>()->HP, 100) << "a team mate is spared";
  ASSERT_FALSE(core->GetComponent<HitRecorder>()->hits.empty()) << "a collider at the centre is hit directly";
  EXPECT_EQ(core->GetComponent<HitRecorder>()->hits[0].Position, Vec3(30, 2, 5));
  EXPECT_LT(crate->GetComponent<Rigidbody>()->velocity().x, -0.1f) << "pushed away from the blast";
}

TEST_F(Range, AProjectileThatGoesWithItsSceneOrTheApplicationLeavesNothing) {
  SceneObject* grenade =
      host->Instantiate(*host->templates().Load("templates/test/grenade"), Vec3{0, 5, 0}, Quat::identity());
  grenade->GetComponent<Projectile>()->Duration = 100;
  data.scene("empty", R"({"objects": []})");
  ASSERT_TRUE(host->scenes().LoadScene("empty"));
  peers->tick(2);
  EXPECT_EQ(host->Find("Blast"), nullptr);

  SceneObject* another =
      host->Instantiate(*host->templates().Load("templates/test/grenade"), Vec3{0, 5, 0}, Quat::identity());
  host->Quit();
  host->Destroy(another);
  peers->tick(2);
  EXPECT_EQ(host->Find("Blast"), nullptr);
}

TEST_F(Range, AServerAndAClientCastTheSameShotAlikeAndOnlyTheServerChangesHp) {
  World* client = join();
  // Each machine's own player holds a crosshair; the shooter (7) plays on the client.
  for (World* w : {host, client}) Norvo::Of(*w).gameManager->PlayerNetID = w == host ? 0 : 7;
  host->Find("Me")->GetComponent<CharacterSystem>()->SetSyncVar<&DamageManager::NetID>(7);
  host->Find("Host")->GetComponent<CharacterSystem>()->SetSyncVar<&DamageManager::NetID>(0);
  ASSERT_TRUE(peers->tickUntil([&] { return client->Find("Me")->GetComponent<CharacterSystem>()->IsMine; }));
  for (World* w : {host, client})
    for (const char* name : {"Me", "Host"})
      w->Find(name)->GetComponent<CharacterInventory>()->FPSEquipment =
          Ref<FPSItemEquipment>(w->Find(std::string(name) + "/Held")->GetComponent<FPSItemEquipment>());

  // A shotgun's twelve pellets from one seed at the thing.
  ShotCast shot = Straight(30, 1, 5);
  shot.num = 12;
  shot.spread = 40;
  shot.seed = 9;
  shot.origin = {30, 1.1f, 0};
  EXPECT_TRUE(caster(client)->ShootRay(shot));
  EXPECT_EQ(thing(client)->HP, 100) << "a client's cast changes no HP";
  EXPECT_TRUE(caster(host)->ShootRay(shot));
  size_t pellets = 0;
  for (const char* part : {"Thing/Legs", "Thing/Body", "Thing/Head"}) {
    SCOPED_TRACE(part);
    const auto& onHost = recorder(host, part)->hits;
    const auto& onClient = recorder(client, part)->hits;
    ASSERT_EQ(onHost.size(), onClient.size());
    for (size_t i = 0; i < onHost.size(); ++i) {
      EXPECT_EQ(onHost[i].Position, onClient[i].Position);
      EXPECT_EQ(onHost[i].Direction, onClient[i].Direction);
    }
    pellets += onHost.size();
  }
  EXPECT_EQ(pellets, 12u) << "the whole spread lands on the thing";
  EXPECT_LT(thing(host)->HP, 100);
  peers->tick(5);
  EXPECT_EQ(thing(client)->HP, thing(host)->HP) << "the server's HP, synchronised";

  auto marked = [](World* w, const char* player) {
    return w->Find(std::string(player) + "/Held")->GetComponent<Crosshair>()->HitShown();
  };
  EXPECT_TRUE(marked(client, "Me")) << "the shooter's own machine shows the hit marker";
  EXPECT_FALSE(marked(host, "Me"));
  EXPECT_FALSE(marked(host, "Host"));
  EXPECT_FALSE(marked(client, "Host"));
}

// The default level: the survivor casts with its hit caster, and the dummy ahead of it takes
// each shot by the part it lands on; the survivor's own hit boxes never stop its shots.
TEST(DefaultHitBoxes, TheDummyOnTheLevelTakesTheSurvivorsShotsByPart) {
  World world(WorldOptions{}.withName("solo"));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("wastefield"));
  for (int i = 0; i < 30; ++i) world.Tick(0.02f);
  Norvo::Of(world).gameManager->IsBattleStart = true;
  auto* survivor = world.Find("Survivor")->GetComponent<CharacterSystem>();
  auto* caster = dynamic_cast<FPSRayActive*>(survivor->rayActive.get());
  ASSERT_NE(caster, nullptr);
  SceneObject* dummy = world.Find("Target Dummy");
  auto* target = dummy->GetComponent<DamageManager>();
  const Vec3 eye = survivor->transform().position() + Vec3{0, 1.6f, 0};
  struct Case {
    float height;
    uint8_t hp;
  };
  for (const Case& c : {Case{1.2f, 90}, Case{1.66f, 70}, Case{0.45f, 63}}) {  // x1, x2, x0.75 of 10
    SCOPED_TRACE(c.height);
    ShotCast shot;
    shot.origin = eye;
    shot.direction = (dummy->transform().position() + Vec3{0, c.height, 0} - eye).normalized();
    shot.seed = 0;
    shot.damage = 10;
    shot.distance = 30;
    shot.id = survivor->NetID;
    EXPECT_TRUE(caster->ShootRay(shot));
    EXPECT_EQ(target->HP, c.hp);
  }
  ShotCast down;
  down.origin = eye;
  down.direction = {0, -1, 0.05f};
  down.seed = 0;
  down.damage = 50;
  down.distance = 5;
  EXPECT_TRUE(caster->ShootRay(down)) << "the ground under its feet";
  EXPECT_EQ(survivor->HP, 100) << "through its own hit boxes";
}

// The shipped grenade end to end: the survivor takes one in hand, throws it softly toward the
// dummy ahead, the server spawns it as the thrower's, and its blast fells the dummy in the
// thrower's name.
TEST(DefaultGrenade, AThrownGrenadesKillIsCreditedToTheThrower) {
  World world(WorldOptions{}.withName("solo"));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("wastefield"));
  for (int i = 0; i < 30; ++i) world.Tick(0.02f);
  auto* survivor = world.Find("Survivor")->GetComponent<CharacterSystem>();
  auto* target = world.Find("Target Dummy")->GetComponent<DamageManager>();
  survivor->transform().setPosition(target->transform().position() + Vec3{0, 0.05f, -4});
  target->SetSyncVar<&DamageManager::HP>(uint8_t{50});  // whichever hit box the blast reaches first fells it
  CharacterInventory* inventory = survivor->inventory.get();
  ItemManager* catalogue = Norvo::Of(world).itemManager.get();
  const int grenade = catalogue->GetItemIndexByItemData(catalogue->GetItemDataByID("NV9"));
  inventory->ToggleUseEquipped(inventory->AddItemByIndex(grenade, 1, -1));
  auto* held = dynamic_cast<FPSItemThrow*>(inventory->FPSEquipment.get());
  ASSERT_NE(held, nullptr) << "the grenade is in hand";
  for (int i = 0; i < 60; ++i) world.Tick(0.02f);  // past the throw's own rate since it was drawn
  held->Trigger2();
  held->OnTrigger2Release();
  EXPECT_EQ(inventory->GetItemNumByIndex(grenade), 0) << "the grenade left the hand";
  for (int i = 0; i < 200 && target->HP > 0; ++i) world.Tick(0.02f);
  EXPECT_EQ(target->HP, 0);
  EXPECT_EQ(target->LastHitByID, survivor->NetID);
}

}  // namespace
}  // namespace norvo::testing
