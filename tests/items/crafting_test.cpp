// Crafting on a client's machine made good by the host, a cooking station on the host, and a
// fuel can that refuels the nearest car.
#include <gtest/gtest.h>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_system.h"
#include "core/norvo.h"
#include "item_fixture.h"
#include "items/fuel_applying.h"
#include "items/item_cooker.h"
#include "items/item_crafter_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo {
// Stands in for a car: what reaches it by the message a car answers.
class FuelTank : public Component {
 public:
  float received = 0;
  void ApplyFuel(float fuel) { received += fuel; }
};
NORVO_COMPONENT(FuelTank, Component) { type.methods<&Self::ApplyFuel>(); }
}  // namespace norvo

namespace norvo::testing {
namespace {

enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood, kCap };

struct Crafting : ::testing::Test {
  Crafting() {
    WriteItemData(data);
    data.write("templates/test/items/stove.json", R"({"object": {"name": "Stove", "components": [
      {"type": "NetworkIdentity"}, {"type": "CharacterInventory"}, {"type": "ItemCooker"}]}})");
  }
  void SetUp() override {
    host = &peers.add("host");
    c1 = &peers.add("c1");
    for (World* w : {host, c1}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/items/character");
      Peers::peer(*w).RegisterSpawnable("templates/test/items/stove");
      World::Scope scope(*w);
      // The same recipes on every machine, as the scene gives them.
      auto* crafts = w->CreateObject("Crafts")->AddComponent<ItemCrafterManager>();
      auto entry = [w](int i) { return Ref<ItemData>(item(w, i)); };
      crafts->ItemCraftList = {
          {entry(kBandage), 1, {{entry(kFood), 2}, {entry(kAmmo), 1}}, 2},
          {entry(kKnife), 2, {{entry(kFood), 2}}, 1},
          {entry(kCap), 1, {{entry(kAmmo), 1}, {entry(kFood), 1}}, 1},
      };
      Norvo::Of(*w).itemCraftManager = Ref<ItemCrafterManager>(crafts);
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *c1, Address());
    ASSERT_NE(mine, nullptr);
    a = mine->netId();
    peers.tick(20);
  }
  static ItemData* item(World* w, int i) { return Catalogue(*w)->GetItem(i); }
  CharacterInventory* mine() { return CopyOn<CharacterInventory>(*c1, a); }
  ItemCrafterManager* crafts() { return Norvo::Of(*c1).itemCraftManager.get(); }
  void give(int i, int num) {
    ServerGrants(*host, a, i, num);
    World::Scope scope(*c1);
    mine()->AddItemByItemData(item(c1, i), num, -1, -1);
  }
  bool craft(int recipe) {
    World::Scope scope(*c1);
    crafts()->CraftSelected(&crafts()->ItemCraftList[static_cast<size_t>(recipe)]);
    return crafts()->Craft(mine());
  }
  int have(int i) { return mine()->GetItemNum(item(c1, i)); }
  int known(int i) { return CopyOn<CharacterInventory>(*host, a)->account().Count(i); }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  NetId a;
  CharacterPlayers players{"templates/test/items/character"};
};

TEST_F(Crafting, ACraftTakesItsTimeAndTheServerKnowsWhatItMade) {
  give(kFood, 2);
  give(kAmmo, 1);
  LogCapture log(c1->log());
  ASSERT_TRUE(craft(0));
  std::vector<float> progress;
  for (int i = 0; i < 120 && crafts()->crafting; ++i) {
    peers.tick();
    if (crafts()->crafting) progress.push_back(crafts()->CraftingDurationNormalize);
  }
  ASSERT_GT(progress.size(), 50u);
  EXPECT_NEAR(progress.front(), 1, 0.05);
  EXPECT_NEAR(progress.back(), 0, 0.05);
  EXPECT_TRUE(std::is_sorted(progress.rbegin(), progress.rend())) << "it only falls";
  peers.tick(10);
  EXPECT_EQ(log.count("craft complete"), 1);
  for (auto [i, n] : {std::pair{kBandage, 1}, {kFood, 0}, {kAmmo, 0}}) {
    EXPECT_EQ(have(i), n) << i;
    EXPECT_EQ(known(i), n) << i;
  }
}

TEST_F(Crafting, WhatStopsOrRefusesACraftLosesNothing) {
  give(kFood, 2);
  give(kAmmo, 1);
  LogCapture log(c1->log());
  // Dropping an ingredient during the wait stops the craft; the rest stays.
  ASSERT_TRUE(craft(0));
  peers.tick(25);
  {
    // A few steps away, where the hand does not pick it up again.
    World::Scope scope(*c1);
    mine()->RemoveItem(item(c1, kFood), 1);
    mine()->Command<&CharacterInventory::CmdDropitem>(item(c1, kFood)->ItemID, -1, 1,
                                                      mine()->transform().position() + Vec3{4, 0, 0}, Quat::identity());
  }
  peers.tick(100);
  EXPECT_EQ(log.count("stop crafting"), 1);
  EXPECT_EQ(log.count("craft complete"), 0);
  EXPECT_EQ(have(kFood), 1);
  EXPECT_EQ(have(kAmmo), 1);
  EXPECT_FALSE(craft(0)) << "one food short";

  // Two single knives do not fit where only the food's place comes free: the food comes back.
  give(kFood, 1);
  mine()->Limited = true;
  mine()->LimitedSlot = 2;
  ASSERT_TRUE(craft(1));
  peers.tick(70);
  EXPECT_EQ(log.count("No room for Knife"), 1);
  EXPECT_EQ(have(kFood), 2);
  EXPECT_EQ(have(kKnife), 0);
  EXPECT_EQ(known(kKnife), 0);
  EXPECT_EQ(known(kFood), 2);
}

// The server spends each unit once: of two recipes asked for in one frame that share the one
// ammunition unit, one is made.
TEST_F(Crafting, TwoRecipesCannotBothUseOneIngredient) {
  give(kFood, 3);
  give(kAmmo, 1);
  {
    World::Scope scope(*c1);
    mine()->Command<&CharacterInventory::CmdCraftItem>(0);
    mine()->Command<&CharacterInventory::CmdCraftItem>(2);
    mine()->Command<&CharacterInventory::CmdCraftItem>(99);
  }
  peers.tick(10);
  EXPECT_EQ(known(kBandage), 1);
  EXPECT_EQ(known(kCap), 0);
  EXPECT_EQ(known(kFood), 1);
  EXPECT_EQ(known(kAmmo), 0);
}

TEST_F(Crafting, AStationCooksAtMostOncePerCraftTime) {
  World::Scope scope(*host);
  SceneObject* station = host->Instantiate(*host->templates().Load("templates/test/items/stove"), {5, 0, 5},
                                          Quat::identity());
  auto* stock = station->GetComponent<CharacterInventory>();
  auto* cooker = station->GetComponent<ItemCooker>();
  auto entry = [&](int i) { return Ref<ItemData>(item(host, i)); };
  cooker->ItemMixes = {{entry(kCap), 1, {{entry(kFood), 2}}, 5},
                       {entry(kKnife), 1, {{entry(kFood), 2}, {entry(kAmmo), 1}}, 1}};
  ASSERT_TRUE(Peers::peer(*host).Spawn(station));
  stock->AddItemByItemDataNoLimit(item(host, kFood), 20, -1, -1);
  auto caps = [&] {  // each in its own stack
    int n = 0;
    for (const Stack& s : stock->Items) n += s->Item && s->Item->ItemID == item(host, kCap)->ItemID ? s->Num : 0;
    return n;
  };
  std::vector<double> made;
  for (int i = 0; i < 850; ++i) {
    const int before = caps();
    peers.tick();
    if (caps() > before) made.push_back(host->time.time);
  }
  ASSERT_GE(made.size(), 3u);
  EXPECT_LE(made.size(), 4u) << "17 seconds, one every 5 at most";
  for (size_t i = 1; i < made.size(); ++i) EXPECT_GE(made[i] - made[i - 1], 5 - 1e-3);
  EXPECT_EQ(stock->GetItemNum(item(host, kFood)), 20 - 2 * static_cast<int>(made.size()));
  EXPECT_EQ(stock->GetItemNum(item(host, kKnife)), 0) << "no ammunition, no knife";
}

TEST_F(Crafting, AFuelCanRefuelsTheNearestCarWithinReachInWorldSpace) {
  World::Scope scope(*host);
  SceneObject* parent = host->CreateObject("Garage");
  parent->transform().setPosition({10, 0, 0});
  auto car = [&](Vec3 local) {
    SceneObject* c = host->CreateObject("Car");
    c->transform().SetParent(&parent->transform(), false);
    c->transform().setLocalPosition(local);
    return c->AddComponent<FuelTank>();
  };
  FuelTank* near = car({-8.5f, 0, 0});  // 1.5 from the holder at the origin
  FuelTank* second = car({-9, 0, 1.2f});  // 1.56 away
  FuelTank* far = car({-10, 0, 2.5f});
  SceneObject* holder = host->CreateObject("Holder");
  auto use = [&](Vec3 at) {
    holder->transform().setPosition(at);
    SceneObject* effect = host->CreateObject("Fuel");
    effect->transform().SetParent(&holder->transform(), false);
    effect->AddComponent<FuelApplying>();
    const Ref<SceneObject> left(effect);
    peers.tick(2);
    EXPECT_FALSE(left) << "used up either way";
  };
  use({0, 0, 0});
  EXPECT_EQ(near->received, 100);
  EXPECT_EQ(second->received + far->received, 0);
  use({0, 0, -3});
  EXPECT_EQ(near->received + second->received + far->received, 100) << "nothing within two units";

  // A client with no can in hand gets no fuel for its claim.
  LogCapture log(host->log());
  {
    World::Scope client(*c1);
    mine()->Command<&CharacterInventory::CmdApplyFuel>();
  }
  peers.tick(5);
  EXPECT_EQ(near->received, 100);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused a refuel by Character, which holds no fuel it has"), 1);
}

}  // namespace
}  // namespace norvo::testing
