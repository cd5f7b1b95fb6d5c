// The items held in first person, on a client's own character with the host as server: guns
// firing, reloading from the inventory and keeping their magazine in the stack; throwables,
// consumables and placeables; and the server's checks on what they ask it to make.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/damage_base.h"
#include "core/game_manager.h"
#include "characters/fps_controller.h"
#include "characters/hit_caster.h"
#include "item_fixture.h"
#include "items/fps_item_placing.h"
#include "items/fps_item_throw.h"
#include "items/fps_ray_active.h"
#include "items/fps_weapon_equipment.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"
#include "items/placing_area.h"

namespace norvo::testing {

// Writes down every shot the character's relays cast.
class ShotLog : public HitCaster {
 public:
  // Shots are appended and never cleared, so a test that counts them sees everything cast since
  // the character was created.
  std::vector<ShotCast> shots;
  // Returning false reports no hit, so a shot is recorded without having any effect on a target.
  bool ShootRay(const ShotCast& shot) override {
    shots.push_back(shot);
    return false;
  }
  bool OverlapTest(const OverlapCast&) override { return false; }
  bool Overlap(const OverlapCast&) override { return false; }
};
// Registration is what lets the character's template name ShotLog as a component, which the
// fixture's constructor relies on when it edits that file.
NORVO_COMPONENT(ShotLog, HitCaster) {}

namespace {

// The values are positions in the catalogue: item() passes them straight to GetItem, and a held
// weapon's ItemIndex is compared with them. The order here must therefore follow the order of the
// test catalogue.
enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood, kCap, kGrenade, kWall };

// Only the first occurrence is replaced. If the text is not found, the position is npos and
// std::string::replace throws, so fixture data that no longer matches stops the test instead of
// leaving the file quietly unchanged.
void Replace(const TestData& data, const std::string& file, const std::string& from, const std::string& to) {
  std::ifstream in(data.path(file));
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  s.replace(s.find(from), from.size(), to);
  data.write(file, s);
}

// The component text is pasted in as it stands, so it may hold several components separated by
// commas, as the rifle's does with its weapon and its Animator. The MeshRenderer is always added
// after them.
std::string Held(const std::string& name, const std::string& component, const std::string& children = "") {
  return R"({"object": {"name": "Held )" + name + R"(", "components": [)" + component + R"(, {"type": "MeshRenderer"}])" +
         (children.empty() ? "" : R"(, "children": [)" + children + "]") + "}}";
}

struct HeldItems : ::testing::Test {
  HeldItems() {
    WriteItemData(data);
    const std::string ammo = R"("ItemUsed": {"template": "templates/test/items/Rifle_ammo"})";
    data.write("animation/test_gun.json", R"({"parameters": [{"name": "shoot", "type": "trigger"},
        {"name": "reloading", "type": "trigger"}, {"name": "shoot_type", "type": "int"}],
      "default": "idle", "states": [
        {"name": "idle", "duration": 1, "loop": true},
        {"name": "shoot", "duration": 0.05, "transitions": [{"to": "idle", "exitTime": 1}]},
        {"name": "reloading", "duration": 0.2, "events": [{"time": 0.9, "function": "ReloadComplete"}],
         "transitions": [{"to": "idle", "exitTime": 1}]}],
      "anyState": [{"to": "shoot", "conditions": [{"parameter": "shoot", "mode": "trigger"}]},
                   {"to": "reloading", "conditions": [{"parameter": "reloading", "mode": "trigger"}]}]})");
    data.write("templates/test/items/tracer.json", R"({"object": {"name": "Tracer", "components": [{"type": "MeshRenderer"}]}})");
    data.write("templates/test/items/Rifle held.json",
               Held("Rifle", R"({"type": "FPSWeaponEquipment", "Damage": 25, "BulletNum": 2, "Distance": 80, )" + ammo +
                                 R"(, "ProjectileFX": {"template": "templates/test/items/tracer"}}, )"
                                 R"({"type": "Animator", "controller": "test_gun"})"));
    data.write("templates/test/items/Pistol held.json",
               Held("Pistol", R"({"type": "FPSWeaponEquipment", "HoldFire": false, "Ammo": 12, "AmmoMax": 12, )" + ammo +
                                  "}"));
    data.write("templates/test/items/Knife held.json",
               Held("Knife", R"({"type": "FPSWeaponEquipment", "InfinityAmmo": true, "CurtaDistancia": true, )" + ammo +
                                 "}"));
    data.write("templates/test/items/effect.json", R"({"object": {"name": "Bandage effect"}})");
    data.write("templates/test/items/Bandage held.json",
               Held("Bandage", R"({"type": "FPSItemUsing", "Item": {"template": "templates/test/items/effect"},
                   "ItemUsed": {"template": "templates/test/items/Bandage"}})"));
    Replace(data, "templates/test/items/Bandage.json", R"("ItemName": "Bandage")",
            R"("ItemName": "Bandage", "SavePreviousUse": false)");
    data.write("templates/test/items/thrown.json", R"({"object": {"name": "Thrown", "components": [
        {"type": "NetworkIdentity"}, {"type": "DamageBase"}, {"type": "Rigidbody", "useGravity": false},
        {"type": "SphereCollider", "radius": 0.05}]}})");
    data.write("templates/test/items/Grenade held.json",
               Held("Grenade", R"({"type": "FPSItemThrow", "Force1": 15, "Force2": 5,
                   "Item": {"template": "templates/test/items/thrown"},
                   "ItemUsed": {"template": "templates/test/items/Grenade"}})"));
    data.write("templates/test/items/placed.json", R"({"object": {"name": "Placed wall", "components": [
        {"type": "NetworkIdentity"}]}})");
    data.write("templates/test/items/preview.json", R"({"object": {"name": "Wall preview"}})");
    data.write("templates/test/items/Wall held.json",
               Held("Wall", R"({"type": "FPSItemPlacing", "PlacingNormal": false,
                   "Item": {"template": "templates/test/items/placed"},
                   "ItemIndicator": {"template": "templates/test/items/preview"},
                   "ItemUsed": {"template": "templates/test/items/Wall"}})"));
    // The client knows which character its player plays.
    Replace(data, "scenes/level.json", R"({"type": "NorvoManager"})", R"({"type": "NorvoManager"}, {"type": "GameManager"})");
    // The character aims from its head along +Z, through the first-person camera's ray pointer.
    Replace(data, "templates/test/items/character.json", R"({"type": "CharacterInventory"}],)",
            R"({"type": "CharacterInventory"}, {"type": "ShotLog"}, {"type": "FPSController"}, {"type": "PlayerView"}],)");
    Replace(data, "templates/test/items/character.json",
            R"({"name": "View", "position": [0, 1.6, 0], "components": [{"type": "ItemSticker", "equipType": "FPSItemView"}]},)",
            R"({"name": "Head", "position": [0, 1.6, 0], "components": [{"type": "FPSCamera",
                "FPSItemView": {"ref": "view"}, "RayPointer": {"ref": "aim"}}], "children": [
              {"id": "view", "name": "View", "components": [{"type": "ItemSticker", "equipType": "FPSItemView"}]},
              {"id": "aim", "name": "Aim"}]},)");
  }
  void SetUp() override {
    host = &peers.add("host");
    client = &peers.add("client");
    for (World* w : {host, client}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/items/character");
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *client, Address());
    ASSERT_NE(mine, nullptr);
    peers.tick(10);
    id = mine->netId();
    inv = CopyOn<CharacterInventory>(*client, id);
    ASSERT_NE(inv, nullptr);
    Norvo::Of(*client).gameManager->PlayerNetID = CopyOn<CharacterSystem>(*client, id)->NetID;
    peers.tick(2);
  }
  ItemData* item(int i) const { return Catalogue(*client)->GetItem(i); }
  // Takes one item in hand (after giving `num` of it) and lets its copy start.
  template <class T>
  T* hold(int i, int num = 1, int numtag = -1) {
    ServerGrants(*host, id, i, num, numtag);
    World::Scope scope(*client);
    Stack stack = inv->AddItemByItemData(item(i), num, numtag, -1);
    inv->ToggleUseEquipped(stack);
    peers.tick();
    return dynamic_cast<T*>(inv->FPSEquipment.get());
  }
  FPSController* controller() const { return inv->GetComponent<FPSController>(); }
  int count(int i) const { return inv->GetItemNum(item(i)); }
  // The server's copies named `name`, spawned objects only.
  std::vector<SceneObject*> onHost(const std::string& name) const {
    std::vector<SceneObject*> out;
    for (NetworkIdentity* n : host->FindObjectsOfType<NetworkIdentity>())
      if (n->object().name == name && n->netId() != 0) out.push_back(&n->object());
    return out;
  }

  // Declared before peers, which is built from its directory. Members are initialised in
  // declaration order and destroyed in reverse, so the data outlives the worlds using it.
  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* client = nullptr;
  CharacterPlayers players{"templates/test/items/character"};
  NetId id = 0;
  CharacterInventory* inv = nullptr;
};

TEST_F(HeldItems, ReloadStepsLoadWhatTheInventoryGivesUp) {
  struct Case {
    const char* name;
    // These set the gun and inventory before a reload: rounds per step, magazine size, rounds
    // loaded, cartridges really in the inventory, and the count the gun believes it has.
    int clip, max, ammo, reserve, staleHave;
    int steps, ammoAfter, reserveAfter;
  };
  // In the first row the magazine has room for 25 but the reserve holds 10, so one step gives 5 +
  // 10 = 15. In the second, six steps of one cartridge fill the magazine and leave 10 - 6 = 4. In
  // the third the gun believes in 10 cartridges, yet only the 3 that exist may be loaded.
  const Case cases[] = {
      {"one step fills from a small reserve", 30, 30, 5, 10, 10, 1, 15, 0},
      {"one cartridge per step", 1, 6, 0, 10, 10, 6, 6, 4},
      {"last frame's count promised more than there is", 30, 30, 0, 3, 10, 1, 3, 0},
  };
  auto* gun = hold<FPSWeaponEquipment>(kPistol);
  ASSERT_NE(gun, nullptr);
  World::Scope scope(*client);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the reserve first makes it exactly the row's number, whatever the previous row left
    // behind.
    inv->RemoveItem(item(kAmmo), count(kAmmo));
    inv->AddItemByItemData(item(kAmmo), c.reserve, -1, -1);
    gun->ClipSize = c.clip;
    gun->AmmoMax = c.max;
    gun->Ammo = c.ammo;
    // Set by hand after the inventory changed. No tick runs inside the loop, so the gun still
    // holds this figure when Reload is called.
    gun->AmmoHave = c.staleHave;
    gun->reloading = false;
    gun->Reload();
    int steps = 0;
    // The cap of 20 steps turns a reload that never ends into a failed expectation instead of a
    // hang.
    for (; gun->reloading && steps < 20; ++steps) gun->ReloadComplete();
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(gun->Ammo, c.ammoAfter);
    EXPECT_EQ(count(kAmmo), c.reserveAfter);
    EXPECT_FALSE(gun->reloading) << "a reload that finds no reserve ends";
  }
  // Ended, the gun reloads again once there are cartridges.
  gun->Ammo = 5;
  // The last row left the reserve at 0, so these 20 cartridges are what makes the new reload
  // possible.
  inv->AddItemByItemData(item(kAmmo), 20, -1, -1);
  gun->Reload();
  EXPECT_TRUE(gun->reloading);
}

TEST_F(HeldItems, TheMagazineTravelsWithTheStack) {
  auto* gun = hold<FPSWeaponEquipment>(kRifle, 1, 12);
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->Ammo, 12) << "the stack's NumTag is the magazine";
  World::Scope scope(*client);
  // The first rifle is taken away so that the next one comes from a new stack and cannot inherit
  // the magazine of 12.
  inv->RemoveItem(item(kRifle), 1);
  auto* fresh = hold<FPSWeaponEquipment>(kRifle, 1, -1);
  EXPECT_EQ(fresh->Ammo, 30) << "no NumTag: the template's";
  fresh->Ammo = 7;
  // The gun's count reaches the stack during a tick, so the NumTag is only read after one.
  peers.tick();
  EXPECT_EQ(inv->GetItemCollectorByItemIndex(kRifle)->NumTag, 7);
}

TEST_F(HeldItems, HoldFireKeepsFiringEveryFireRateWithoutItOnePressFiresOnce) {
  // Trigger1(true) is repeated before every tick, as a button held down would be, and the release
  // comes once at the end. The next call therefore counts as a new press.
  auto fireFor = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      {
        World::Scope scope(*client);
        controller()->Trigger1(true);
      }
      peers.tick(1, 0.05f);
    }
    World::Scope scope(*client);
    controller()->Trigger1(false);
  };
  auto* pistol = hold<FPSWeaponEquipment>(kPistol);
  peers.tick(4, 0.05f);
  // Twenty ticks of 0.05 s make one second of holding. Without HoldFire this costs a single round,
  // 12 to 11.
  fireFor(20);
  EXPECT_EQ(pistol->Ammo, 11) << "held for a second: one shot";
  fireFor(1);
  EXPECT_EQ(pistol->Ammo, 10) << "pressed again";

  World::Scope scope(*client);
  inv->RemoveItem(item(kPistol), 1);
  auto* rifle = hold<FPSWeaponEquipment>(kRifle);
  peers.tick(4, 0.05f);
  // Shots need more than 0.09 s between them, so one tick of 0.05 s is too short and two are
  // enough. Twenty ticks give 10 shots, and 30 - 10 = 20.
  fireFor(20);
  EXPECT_EQ(rifle->Ammo, 20) << "frames 0.05 s apart, more than 0.09 s between shots: every other frame";
}

TEST_F(HeldItems, ABurstCountsDownTheMagazineAndTheReloadTakesFromTheReserve) {
  {
    World::Scope scope(*client);
    inv->AddItemByItemData(item(kAmmo), 90, -1, -1);
  }
  auto* rifle = hold<FPSWeaponEquipment>(kRifle);
  peers.tick(5);
  // The list holds each different text the gun displayed, in order, starting with the full
  // magazine.
  std::vector<std::string> shown{rifle->Info};
  for (int frame = 0; frame < 600 && shown.back() != "30/60"; ++frame) {
    {
      World::Scope scope(*client);
      // The trigger is held until the magazine shows empty and let go while it does. The test
      // never asks for a reload, so the step from 0/90 to 30/60 has to come from the gun itself.
      controller()->Trigger1(shown.back() != "0/90");
    }
    peers.tick(1, 0.05f);
    if (rifle->Info != shown.back()) shown.push_back(rifle->Info);
  }
  std::vector<std::string> expected;
  // Going through every count from 30 down to 0 means that a skipped or doubled round breaks the
  // comparison, not just a wrong final number.
  for (int left = 30; left >= 0; --left) expected.push_back(std::to_string(left) + "/90");
  expected.push_back("30/60");
  EXPECT_EQ(shown, expected);
  // Every machine cast each shot with the catalogue's numbers for the rifle.
  peers.tick(5);
  for (World* w : {host, client}) {
    const auto& shots = CopyOn<ShotLog>(*w, id)->shots;
    // One shot is one cast with num 2, not two casts, so 30 rounds give 30 entries on the host and
    // on the client alike.
    ASSERT_EQ(shots.size(), 30u) << w->name();
    EXPECT_EQ(shots[0].damage, 25);
    EXPECT_EQ(shots[0].num, 2);
    EXPECT_EQ(shots[0].distance, 80);
  }
}

TEST_F(HeldItems, AnEndlessWeaponNeverTouchesTheInventory) {
  {
    World::Scope scope(*client);
    inv->AddItemByItemData(item(kAmmo), 10, -1, -1);
  }
  auto* knife = hold<FPSWeaponEquipment>(kKnife);
  peers.tick(5);
  World::Scope scope(*client);
  knife->Ammo = 3;
  for (int i = 0; i < 3; ++i) {
    knife->Trigger();
    knife->OnTriggerRelease();
    // Five ticks make 0.1 s between presses, longer than the 0.09 s the rifle needs between its
    // shots, so each press has time to count.
    peers.tick(5);
  }
  knife->ReloadComplete();
  peers.tick();
  // Three presses leave the 3 rounds untouched, and the reload step then adds 27 to reach 30
  // without taking a cartridge.
  EXPECT_EQ(knife->Ammo, 3 + 27) << "never spent, and a reload step loads without taking";
  EXPECT_EQ(count(kAmmo), 10);
  // An endless weapon shows a fixed word where the others show loaded and reserve rounds.
  EXPECT_EQ(knife->Info, "无限");
}

// The shooter's own tracers come from the shot's seed, as the hit's pellets do: what the shooter
// sees is where the pellets land.
TEST_F(HeldItems, TheShootersTracersAreThePelletsOfTheHit) {
  auto* rifle = hold<FPSWeaponEquipment>(kRifle);
  World::Scope scope(*client);
  rifle->Spread = 40;
  client->random.InitState(77);
  RandomSource mirror(77);
  const auto seed = static_cast<uint8_t>(std::clamp(mirror.Range(0.0f, 255.0f), 0.0f, 255.0f));
  ASSERT_NE(seed, 0) << "a seed that spreads";
  const Vec3 aim = inv->Pointer->forward();
  rifle->OnAction();
  std::vector<Vec3> seen;
  for (MeshRenderer* r : client->FindObjectsOfType<MeshRenderer>())
    if (r->object().name == "Tracer") seen.push_back(r->transform().forward());
  const std::vector<Vec3> pellets = FPSRayActive::PelletDirections(aim, 2, 40, seed);
  ASSERT_EQ(seen.size(), pellets.size());
  for (const Vec3 pellet : pellets)
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](Vec3 d) { return Distance(d, pellet.normalized()) < 1e-5f; }))
        << "a pellet without its tracer";
}

TEST_F(HeldItems, WithoutSpreadEveryTracerFollowsTheAim) {
  auto* rifle = hold<FPSWeaponEquipment>(kRifle);
  World::Scope scope(*client);
  rifle->Spread = 0;
  // The action is called directly and no tick follows, so the tracers are examined where the shot
  // created them.
  rifle->OnAction();
  int tracers = 0;
  for (MeshRenderer* r : client->FindObjectsOfType<MeshRenderer>())
    if (r->object().name == "Tracer") {
      ++tracers;
      EXPECT_NEAR(Dot(r->transform().forward(), inv->Pointer->forward()), 1.0f, 1e-6f);
    }
  // The count also guards the loop above, which would pass without checking anything if no tracer
  // were found.
  EXPECT_EQ(tracers, 2);
}

TEST_F(HeldItems, AThrowGoesAlongTheAimThreeTimesHarderOnThePrimaryAndIsTheThrowers) {
  auto* grenade = hold<FPSItemThrow>(kGrenade, 2);
  ASSERT_NE(grenade, nullptr);
  peers.tick(10);
  // Press and release both happen before the next tick. The ten ticks that follow carry the
  // request to the host, where the thrown object is spawned and measured.
  auto throwWith = [&](bool primary) {
    {
      World::Scope scope(*client);
      primary ? controller()->Trigger1(true) : controller()->Trigger2(true);
      primary ? controller()->Trigger1(false) : controller()->Trigger2(false);
    }
    peers.tick(10);
  };
  throwWith(true);
  throwWith(false);
  const std::vector<SceneObject*> thrown = onHost("Thrown");
  ASSERT_EQ(thrown.size(), 2u);
  const Vec3 hard = thrown[0]->GetComponent<Rigidbody>()->velocity();
  const Vec3 soft = thrown[1]->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(hard.z, 15, 0.1f);
  EXPECT_NEAR(hard.z / soft.z, 3, 0.05f);
  EXPECT_EQ(thrown[0]->GetComponent<DamageBase>()->OwnerID, CopyOn<CharacterSystem>(*host, id)->NetID);
  EXPECT_EQ(count(kGrenade), 0) << "one spent per throw";
}

TEST_F(HeldItems, AConsumableUsedUpPutsTheItemHeldBeforeBackInHand) {
  hold<FPSWeaponEquipment>(kRifle);
  LogCapture log(client->log());
  auto* bandage = hold<FPSItemTool>(kBandage);
  ASSERT_NE(bandage, nullptr);
  peers.tick(10);
  {
    World::Scope scope(*client);
    controller()->Trigger1(true);
  }
  peers.tick(2);
  EXPECT_EQ(log.count("Use item"), 1);
  EXPECT_EQ(count(kBandage), 0);
  // The path asks for a child of the character, so an effect left loose in the world would not be
  // found.
  EXPECT_NE(client->Find("Character/Bandage effect"), nullptr) << "the effect is on the holder";
  auto* back = dynamic_cast<FPSWeaponEquipment*>(inv->FPSEquipment.get());
  ASSERT_NE(back, nullptr);
  // ItemIndex tells the rifle from other weapons, which the cast alone would accept just as well.
  EXPECT_EQ(back->ItemIndex, kRifle);
}

struct Placing : HeldItems {
  // A box in front of the head, `z` ahead, that accepts placed objects.
  SceneObject* area(float z, bool snap, Quat rotation = Quat::identity()) {
    // The area exists on the client only, so the choice of area and the resulting position are
    // worked out there, and the host receives just the request.
    World::Scope scope(*client);
    SceneObject* box = client->CreateObject("Area");
    box->transform().setPosition(head() + Vec3{0, 0, z});
    box->transform().setRotation(rotation);
    auto* collider = box->AddComponent<BoxCollider>();
    // The box is 0.2 deep, so an unrotated face lies 0.1 nearer the head than its centre. Placing
    // positions further down depend on this.
    collider->size = {2, 2, 0.2f};
    collider->Refresh();
    box->AddComponent<PlacingArea>()->Snap = snap;
    return box;
  }
  Vec3 head() const { return inv->Pointer->position(); }
  void place() {
    {
      World::Scope scope(*client);
      controller()->Trigger1(true);
      controller()->Trigger1(false);
    }
    peers.tick(10);
  }
};

TEST_F(Placing, AimedAtNothingNothingIsPlaced) {
  auto* wall = hold<FPSItemPlacing>(kWall, 3);
  ASSERT_NE(wall, nullptr);
  peers.tick(10);
  // The preview object exists as soon as the wall is held and is switched off while there is
  // nothing to place on.
  EXPECT_FALSE(wall->preplacingObject->activeSelf()) << "no preview";
  place();
  EXPECT_TRUE(onHost("Placed wall").empty());
  EXPECT_EQ(count(kWall), 3);
}

TEST_F(Placing, TheNearestAreaTakesTheObjectAndASnappingOneItsOwnPlace) {
  auto* wall = hold<FPSItemPlacing>(kWall, 3);
  // The farther area is made first, so picking whichever was created first would give the wrong
  // one.
  area(3.5f, false);
  area(2, false);
  peers.tick(10);
  ASSERT_TRUE(wall->preplacingObject->activeSelf());
  // The object goes on the face that the aim meets: the centre at 2 less half the depth, 0.1,
  // gives 1.9.
  EXPECT_NEAR(wall->preplacingObject->transform().position().z, head().z + 1.9f, 1e-3f);
  place();
  std::vector<SceneObject*> placed = onHost("Placed wall");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_NEAR(placed[0]->transform().position().z, head().z + 1.9f, 1e-3f) << "not behind the near area";

  const Quat turned = Quat::Euler(0, 30, 0);
  // At distance 1 this area is nearer than the other two. Because it snaps, the object must take
  // its centre and its rotation, not the point where the aim meets its face.
  SceneObject* snap = area(1, true, turned);
  peers.tick(2);
  place();
  placed = onHost("Placed wall");
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_NEAR(Distance(placed[1]->transform().position(), snap->transform().position()), 0, 1e-4f);
  // A quaternion and its negative describe the same rotation, so the sign of the product is
  // dropped.
  EXPECT_NEAR(std::abs(Dot(placed[1]->transform().rotation(), turned)), 1, 1e-4f);
  EXPECT_EQ(count(kWall), 1);
}

TEST_F(HeldItems, TheServerMakesOnlyWhatTheHeldItemCanNearItsHolderAndNoStronger) {
  CharacterSystem* mine = CopyOn<CharacterSystem>(*client, id);
  const Vec3 at = CopyOn<CharacterSystem>(*host, id)->transform().position() + Vec3{0, 1.6f, 0};
  const std::string grenade = item(kGrenade)->ItemID, wall = item(kWall)->ItemID, rifle = item(kRifle)->ItemID;
  struct Ask {
    const char* name;
    std::function<void()> send;
  };
  const Ask refused[] = {
      {"an unknown item", [&] { mine->Command<&CharacterSystem::CmdRequestThrowObject>(at, Quat::identity(), std::string("NV99"), Vec3{0, 0, 1}); }},
      {"a gun thrown", [&] { mine->Command<&CharacterSystem::CmdRequestThrowObject>(at, Quat::identity(), rifle, Vec3{0, 0, 1}); }},
      {"a wall thrown", [&] { mine->Command<&CharacterSystem::CmdRequestThrowObject>(at, Quat::identity(), wall, Vec3{0, 0, 1}); }},
      {"a throw from afar", [&] { mine->Command<&CharacterSystem::CmdRequestThrowObject>(at + Vec3{0, 0, 40}, Quat::identity(), grenade, Vec3{0, 0, 1}); }},
      {"a grenade placed", [&] { mine->Command<&CharacterSystem::CmdRequestSpawnObject>(at, Quat::identity(), grenade, std::string()); }},
      {"a wall placed afar", [&] { mine->Command<&CharacterSystem::CmdRequestSpawnObject>(at + Vec3{30, 0, 0}, Quat::identity(), wall, std::string()); }},
      {"a rotation of nothing", [&] { mine->Command<&CharacterSystem::CmdRequestSpawnObject>(at, Quat{0, 0, 0, 0}, wall, std::string()); }},
      {"a grenade never given", [&] { mine->Command<&CharacterSystem::CmdRequestThrowObject>(at, Quat::identity(), grenade, Vec3{0, 0, 1}); }},
      {"a wall never given", [&] { mine->Command<&CharacterSystem::CmdRequestSpawnObject>(at, Quat::identity(), wall, std::string()); }},
  };
  for (const Ask& ask : refused) {
    SCOPED_TRACE(ask.name);
    LogCapture log(host->log());
    {
      World::Scope scope(*client);
      ask.send();
    }
    peers.tick(5);
    EXPECT_TRUE(onHost("Thrown").empty() && onHost("Placed wall").empty());
  }
  ServerGrants(*host, id, kGrenade, 1);
  {
    World::Scope scope(*client);
    for (int i = 0; i < 3; ++i)
      mine->Command<&CharacterSystem::CmdRequestThrowObject>(at, Quat::identity(), grenade, Vec3{0, 0, 1000});
  }
  peers.tick(5);
  const std::vector<SceneObject*> thrown = onHost("Thrown");
  ASSERT_EQ(thrown.size(), 1u) << "one grenade given, one thrown";
  EXPECT_NEAR(thrown[0]->GetComponent<Rigidbody>()->velocity().magnitude(), 15, 0.1f) << "no stronger than Force1";
}

}  // namespace
}  // namespace norvo::testing
