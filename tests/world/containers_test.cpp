// Boxes, bags and crates between a host and two clients. Whatever the clients ask, together or
// forged, every unit of every item stays somewhere (a list, a box, a bag or the world), and each
// client's list stays what the server knows it holds.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "../items/item_fixture.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "ai/ai_manager.h"
#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/item_text.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"
#include "platform/prefs/preferences.h"
#include "world/air_drop.h"
#include "world/character_item_droper.h"
#include "world/item_backpack.h"
#include "world/item_drop_after_dead.h"
#include "world/item_drops.h"
#include "world/item_shop.h"
#include "world/item_stocker.h"
#include "world/object_placing.h"

namespace norvo::testing {
namespace {

enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood, kCap, kGrenade, kWall, kItems };

// The fixture's character with a drop that leaves one bag, a box of two places and the bag.
void WriteWorldData(TestData& data) {
  WriteItemData(data);
  std::ifstream in(data.dir() + "/templates/test/items/character.json");
  std::stringstream text;
  text << in.rdbuf();
  std::string character = text.str();
  // A human: its death drops what it carries.
  const std::string system = R"({"type": "CharacterSystem")", inventory = R"({"type": "CharacterInventory"})";
  character.replace(character.find(system), system.size(), R"({"type": "HumanCharacter")");
  character.replace(character.find(inventory), inventory.size(),
                    inventory + R"(, {"type": "CharacterItemDroper", "DropSplit": false,
                                      "Backpack": {"template": "templates/test/world/bag"}})");
  data.write("templates/test/world/character.json", character);
  data.write("templates/test/world/box.json", R"({"object": {"name": "Box", "components": [
    {"type": "NetworkIdentity"}, {"type": "CharacterInventory", "Limited": true, "LimitedSlot": 2},
    {"type": "ItemStocker"}, {"type": "BoxCollider", "size": [1, 1, 1]}]}})");
  data.write("templates/test/world/placed_box.json", R"({"object": {"name": "Placed box", "components": [
    {"type": "NetworkIdentity"}, {"type": "ObjectPlacing"}, {"type": "CharacterInventory"}, {"type": "ItemStocker"}]}})");
  data.write("templates/test/world/bag.json", R"({"object": {"name": "Bag", "components": [
    {"type": "NetworkIdentity"}, {"type": "ItemBackpack", "ItemName": "Bag"},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}]}})");
  data.write("templates/test/world/crate.json", R"({"object": {"name": "Crate", "components": [
    {"type": "NetworkIdentity"}, {"type": "AirDrop", "ItemNum": 4}]}})");
}

struct Containers : ::testing::Test {
  Containers() { WriteWorldData(data); }
  void SetUp() override {
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      for (const char* t : {"templates/test/world/character", "templates/test/world/box", "templates/test/world/bag",
                            "templates/test/world/crate", "templates/test/world/placed_box"})
        Peers::peer(*w).RegisterSpawnable(t);
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    a = join(c1);
    b = join(c2);
    peers.tick(20);
  }
  NetId join(World* w) {
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
    EXPECT_NE(mine, nullptr);
    peers.tick(10);
    return mine ? mine->netId() : NetId{};
  }
  static CharacterInventory* on(World* w, NetId id) { return CopyOn<CharacterInventory>(*w, id); }
  static ItemData* item(World* w, int i) { return Catalogue(*w)->GetItem(i); }

  // A box between the two characters (x = 0 and 3), within two units of each.
  NetId spawnBox(Vec3 at = {1.5f, 0.5f, 1}) {
    World::Scope scope(*host);
    SceneObject* box = host->Instantiate(*host->templates().Load("templates/test/world/box"), at, Quat::identity());
    auto* stock = box->GetComponent<CharacterInventory>();
    stock->AddItemByItemDataNoLimit(item(host, kFood), 8, -1, -1);
    stock->AddItemByItemDataNoLimit(item(host, kAmmo), 10, -1, -1);
    EXPECT_TRUE(Peers::peer(*host).Spawn(box));
    return box->GetComponent<NetworkIdentity>()->netId();
  }
  // The owner opens the box with a use, as the use ray would.
  void open(World* w, NetId who, NetId box) {
    World::Scope scope(*w);
    CopyOn<CharacterSystem>(*w, who)->Interactive(&CopyOn<ItemStocker>(*w, box)->object());
  }
  // A client gets units in its list and the server's account, as a pick-up would give them.
  void give(World* w, NetId who, int i, int num) {
    ServerGrants(*host, who, i, num);
    World::Scope scope(*w);
    on(w, who)->AddItemByItemData(item(w, i), num, -1, -1);
  }

  // Units of catalogue item `i` everywhere: both players' lists, the boxes and bags the server
  // holds, and the pick-ups lying in its world.
  int total(int i) {
    int units = on(c1, a)->GetItemNum(item(c1, i)) + on(c2, b)->GetItemNum(item(c2, i));
    const std::string id = item(host, i)->ItemID;
    for (ItemStocker* box : host->FindObjectsOfType<ItemStocker>()) units += box->inventory->GetItemNum(item(host, i));
    for (ItemData* thing : host->FindObjectsOfType<ItemData>()) {
      const NetworkIdentity* identity = thing->GetComponent<NetworkIdentity>();
      if (!identity || !identity->netId()) continue;
      if (auto* bag = dynamic_cast<ItemBackpack*>(thing)) {
        for (const ItemListEntry& e : ReadItemListText(bag->SyncItemdata, 3).value_or(std::vector<ItemListEntry>{}))
          if (e.itemId == id) units += e.num;
      } else if (thing->ItemID == id) {
        units += thing->Quantity;
      }
    }
    return units;
  }
  // Each client's list holds what the server's account says it holds.
  void expectListsAsTheServerKnows() {
    for (auto [w, who] : {std::pair{c1, a}, std::pair{c2, b}})
      for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(on(w, who)->GetItemNum(item(w, i)), on(host, who)->account().Count(i)) << w->name() << " item " << i;
  }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  NetId a, b;
  CharacterPlayers players{"templates/test/world/character"};
};

TEST_F(Containers, EveryItemStaysSomewhereWhateverTheClientsAsk) {
  const NetId box = spawnBox();
  give(c1, a, kBandage, 5);
  peers.tick(5);
  open(c1, a, box);
  open(c2, b, box);
  peers.tick(10);
  ASSERT_EQ(on(c1, a)->PeerTrade.get(), on(c1, box));
  ASSERT_EQ(on(c2, b)->GetItemNum(item(c2, kFood)), 0);
  CharacterInventory* stock = on(host, box);
  CharacterInventory* mine = on(c1, a);
  CharacterInventory* theirs = on(c2, b);
  auto send = [](World* w, const std::function<void()>& f) {
    World::Scope scope(*w);
    f();
  };
  const std::string food = item(host, kFood)->ItemID, ammo = item(host, kAmmo)->ItemID,
                    bandage = item(host, kBandage)->ItemID;
  int before[kItems];
  for (int i = 0; i < kItems; ++i) before[i] = total(i);

  struct Case {
    const char* name;
    std::function<void()> moves;
    std::function<void()> expect;
  } cases[] = {
      {"a full box refuses a deposit and the giver keeps it",
       [&] { send(c1, [&] { mine->AddItemByCollectorSync(*mine->Items[0], 2, -1); }); },
       [&] { EXPECT_EQ(mine->GetItemNum(item(c1, kBandage)), 5); }},
      {"two takers of one stack in one frame: one gets it",
       [&] {
         send(c1, [&] { mine->Command<&CharacterInventory::CmdRemoveItemSync>(0, food, 8); });
         send(c2, [&] { theirs->Command<&CharacterInventory::CmdRemoveItemSync>(0, food, 8); });
       },
       [&] {
         EXPECT_EQ(mine->GetItemNum(item(c1, kFood)) + theirs->GetItemNum(item(c2, kFood)), 8);
         EXPECT_EQ(mine->GetItemNum(item(c1, kFood)), 8) << "the first to ask";
       }},
      {"a forged index", [&] { send(c2, [&] { theirs->Command<&CharacterInventory::CmdRemoveItemSync>(7, ammo, 1); }); },
       [&] { EXPECT_EQ(stock->GetItemNum(item(host, kAmmo)), 10); }},
      {"a forged count takes at most the stack",
       [&] { send(c2, [&] { theirs->Command<&CharacterInventory::CmdRemoveItemSync>(0, ammo, 999); }); },
       [&] { EXPECT_EQ(theirs->GetItemNum(item(c2, kAmmo)), 10); }},
      {"a negative count", [&] { send(c1, [&] { mine->Command<&CharacterInventory::CmdAddItemSync>(bandage, -3, -1, -1); }); },
       [&] {}},
      {"giving what it never had", [&] {
         send(c2, [&] { theirs->Command<&CharacterInventory::CmdAddItemSync>(bandage, 5, -1, -1); });
         send(c2, [&] { theirs->Command<&CharacterInventory::CmdPutCollector>(bandage, 0, 5, -1); });
       },
       [&] { EXPECT_EQ(stock->GetItemNum(item(host, kBandage)), 0); }},
      {"a deposit that fits", [&] { send(c1, [&] { mine->AddItemByCollectorSync(*mine->Items[0], 3, -1); }); },
       [&] {
         EXPECT_EQ(stock->GetItemNum(item(host, kBandage)), 3);
         EXPECT_EQ(mine->GetItemNum(item(c1, kBandage)), 2);
       }},
      {"a taker the box is too far from",
       [&] {
         send(host, [&] { stock->transform().setPosition({40, 0.5f, 1}); });
         send(c1, [&] { mine->Command<&CharacterInventory::CmdRemoveItemSync>(0, bandage, 1); });
       },
       [&] {
         EXPECT_EQ(stock->GetItemNum(item(host, kBandage)), 3);
         EXPECT_EQ(on(host, a)->PeerTrade.get(), nullptr) << "the link closed";
         send(host, [&] { stock->transform().setPosition({1.5f, 0.5f, 1}); });
       }},
      {"a dead taker",
       [&] {
         send(host, [&] { CopyOn<CharacterSystem>(*host, b)->ApplyDamage(255, Vec3{0, 0, 1}, -1, 0); });
         send(c2, [&] { theirs->Command<&CharacterInventory::CmdRemoveItemSync>(0, bandage, 3); });
       },
       [&] { EXPECT_EQ(stock->GetItemNum(item(host, kBandage)), 3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.moves();
    peers.tick(10);
    c.expect();
    for (int i = 0; i < kItems; ++i) EXPECT_EQ(total(i), before[i]) << "item " << i;
    expectListsAsTheServerKnows();
    EXPECT_EQ(on(c1, box)->GetItemDataText(), stock->GetItemDataText()) << "c1's copy of the box";
  }
}

// A worn or held stack stays on the body whatever the owner asks: giving it would leave the body
// showing what the list no longer holds.
TEST_F(Containers, WhatIsWornOrHeldIsNotGivenToABox) {
  const NetId box = spawnBox();
  give(c1, a, kHelmet, 1);  // worn at once
  give(c1, a, kRifle, 1);
  peers.tick(5);
  CharacterInventory* mine = on(c1, a);
  {
    World::Scope scope(*c1);
    mine->ToggleUseEquipped(mine->GetItemCollectorByItemIndex(kRifle));
  }
  open(c1, a, box);
  peers.tick(10);
  ASSERT_NE(mine->GetItemCollectorByItemIndex(kHelmet)->EquipIndex, -1);
  ASSERT_TRUE(mine->GetItemCollectorByItemIndex(kRifle)->InUse);
  {
    World::Scope scope(*host);
    on(host, box)->RemoveAllItem();
    on(host, box)->AddItemByItemDataNoLimit(item(host, kFood), 1, -1, -1);
  }
  peers.tick(5);
  LogCapture log(host->log());
  const std::string helmet = item(host, kHelmet)->ItemID, rifle = item(host, kRifle)->ItemID;
  {
    World::Scope scope(*c1);
    mine->Command<&CharacterInventory::CmdAddItemSync>(helmet, 1, -1, -1);
    mine->Command<&CharacterInventory::CmdAddItemSync>(rifle, 1, -1, -1);
    mine->Command<&CharacterInventory::CmdPutCollector>(rifle, 0, 1, -1);
  }
  peers.tick(10);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused a trade of 1 " + helmet), 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused a trade of 1 " + rifle), 1);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused putting 1 " + rifle + " at stack 0"), 1);
  EXPECT_EQ(on(host, box)->GetItemDataText(), "NV7,|1,|-1,|-1,") << "the box as it was";
  EXPECT_EQ(mine->GetItemNum(item(c1, kHelmet)), 1);
  EXPECT_EQ(mine->GetItemNum(item(c1, kRifle)), 1);
  expectListsAsTheServerKnows();

  // Taken off, the helmet may go.
  {
    World::Scope scope(*c1);
    mine->UnEquipItem(mine->GetItemCollectorByItemIndex(kHelmet));
  }
  peers.tick(10);
  {
    World::Scope scope(*c1);
    mine->AddItemByCollectorSync(*mine->GetItemCollectorByItemIndex(kHelmet), 1, -1);
  }
  peers.tick(10);
  EXPECT_EQ(on(host, box)->GetItemNum(item(host, kHelmet)), 1);
  EXPECT_EQ(mine->GetItemNum(item(c1, kHelmet)), 0);
  expectListsAsTheServerKnows();
  EXPECT_EQ(on(c1, box)->GetItemDataText(), on(host, box)->GetItemDataText());
}

// A client names what it buys; the server sells only what a shop near the buyer offers, and only
// to a living buyer.
TEST_F(Containers, AShopSellsItsOwnItemsOnlyToALivingBuyerStandingByIt) {
  ItemShop* shop = nullptr;
  {
    World::Scope scope(*host);
    SceneObject* stall = host->CreateObject("Stall");
    stall->transform().setPosition({1.5f, 0.5f, 1});
    shop = stall->AddComponent<ItemShop>();
    shop->Items.emplace_back(item(host, kBandage));
  }
  peers.tick(3);
  CharacterInventory* mine = on(c1, a);
  const std::string bandage = item(host, kBandage)->ItemID, food = item(host, kFood)->ItemID;
  auto buy = [&](const std::string& id) {
    World::Scope scope(*c1);
    mine->Command<&CharacterInventory::CmdBuyItem>(id);
  };
  buy(bandage);
  peers.tick(5);
  EXPECT_EQ(mine->GetItemNum(item(c1, kBandage)), 1) << "on sale and within reach";
  EXPECT_EQ(on(host, a)->account().Count(kBandage), 1);

  struct Refused {
    const char* name;
    std::function<void()> before;
    std::string item;
  } refused[] = {
      {"not a stock item", [] {}, food},
      {"no such item", [] {}, "NV999"},
      {"out of reach",
       [&] {
         World::Scope scope(*host);
         shop->transform().setPosition({40, 0.5f, 1});
       },
       bandage},
      {"dead",
       [&] {
         World::Scope scope(*host);
         shop->transform().setPosition({1.5f, 0.5f, 1});
         CopyOn<CharacterSystem>(*host, a)->ApplyDamage(255, Vec3{0, 0, 1}, -1, 0);
       },
       bandage},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    r.before();
    peers.tick(2);
    const int bandages = on(host, a)->account().Count(kBandage);
    LogCapture refusals(host->log());
    buy(r.item);
    peers.tick(5);
    EXPECT_EQ(refusals.count(LogLevel::Warning, "Refused buying " + r.item + " for Character"), 1);
    EXPECT_EQ(on(host, a)->account().Count(kBandage), bandages);
    EXPECT_EQ(on(host, a)->account().Count(kFood), 0);
  }
}

TEST_F(Containers, TwoPlayersSeeOneStockAndAStepTooFarClosesIt) {
  const NetId box = spawnBox();
  peers.tick(5);
  open(c1, a, box);
  open(c2, b, box);
  peers.tick(10);
  {
    World::Scope scope(*c1);
    ASSERT_TRUE(on(c1, a)->RemoveItemByCollectorSync(on(c1, box)->Items[1], 4));
  }
  peers.tick(10);
  EXPECT_EQ(on(c1, a)->GetItemNum(item(c1, kAmmo)), 4);
  for (World* w : {c1, c2}) EXPECT_EQ(on(w, box)->GetItemDataText(), "NV7,NV1,|8,6,|-1,-1,|-1,-1,") << w->name();

  // The box's copy moves away from the player on that machine (the player's own place is the
  // server's to check).
  ItemStocker* seen = CopyOn<ItemStocker>(*c1, box);
  const Vec3 me = CopyOn<CharacterSystem>(*c1, a)->transform().position();
  LogCapture log(c1->log());
  seen->transform().setPosition(me + Vec3{1.99f, 0, 0});
  peers.tick(1);
  EXPECT_EQ(seen->characterTemp.get(), CopyOn<CharacterSystem>(*c1, a)) << "1.99 away it stays open";
  seen->transform().setPosition(me + Vec3{2.01f, 0, 0});
  peers.tick(1);
  EXPECT_EQ(seen->characterTemp.get(), nullptr);
  EXPECT_EQ(on(c1, a)->PeerTrade.get(), nullptr);
  EXPECT_EQ(log.count("Closed the stock of Box"), 1);
}

TEST_F(Containers, APlacedBoxKeepsItsStockUnderItsOwnIdentity) {
  Preferences& prefs = host->prefs();
  {
    World::Scope scope(*host);
    prefs.SetString("BOX-2", "NV6,|3,|-1,|-1,");
  }
  auto place = [&](const std::string& uid, bool destroyIfEmpty = false) {
    World::Scope scope(*host);
    SceneObject* box = host->Instantiate(*host->templates().Load("templates/test/world/placed_box"), {1.5f, 0.5f, 1},
                                         Quat::identity());
    box->GetComponent<ObjectPlacing>()->SetItemUID(uid);
    box->GetComponent<ItemStocker>()->DestroyIfEmpty = destroyIfEmpty;
    EXPECT_TRUE(Peers::peer(*host).Spawn(box));
    return box->GetComponent<ItemStocker>();
  };
  place("BOX-1");
  // Empty until its stock is loaded, a box that goes when empty stays for what it holds.
  ItemStocker* stored = place("BOX-2", true);
  LogCapture log(host->log());
  place("");
  peers.tick(5);
  EXPECT_EQ(prefs.GetString("BOX-1"), "|||") << "nothing stored: its content is saved at once";
  EXPECT_EQ(stored->inventory->GetItemDataText(), "NV6,|3,|-1,|-1,");
  {
    World::Scope scope(*host);
    stored->inventory->AddItemByItemData(item(host, kFood), 2, -1, -1);
  }
  peers.tick(5);
  EXPECT_EQ(prefs.GetString("BOX-2"), "NV6,NV7,|3,2,|-1,-1,|-1,-1,");
  EXPECT_EQ(CopyOn<ItemStocker>(*c2, stored->GetComponent<NetworkIdentity>()->netId())->inventory->GetItemDataText(),
            "NV6,NV7,|3,2,|-1,-1,|-1,-1,");
  EXPECT_FALSE(prefs.HasKey("")) << "never under the empty key";
  EXPECT_FALSE(prefs.HasKey("mybox")) << "nor under the default one";
  EXPECT_EQ(log.count(LogLevel::Warning, "The placed box Placed box has no identity: its stock is not kept"), 1);

  // Emptied, it goes after its delay, on every machine.
  const NetId id = stored->GetComponent<NetworkIdentity>()->netId();
  {
    World::Scope scope(*host);
    stored->inventory->RemoveAllItem();
  }
  peers.tick(static_cast<int>(stored->DestroyDelay / 0.02f) + 10);
  EXPECT_EQ(CopyOn<ItemStocker>(*host, id), nullptr);
  EXPECT_EQ(CopyOn<ItemStocker>(*c2, id), nullptr);
}

TEST_F(Containers, ADeadPlayersBagHoldsWhatTheServerGaveItAndOpensOnce) {
  give(c1, a, kBandage, 5);
  give(c1, a, kFood, 2);
  peers.tick(5);
  LogCapture log(host->log());
  {
    World::Scope scope(*c1);
    CopyOn<CharacterItemDroper>(*c1, a)->Command<&CharacterItemDroper::CmdDropItem>(std::string("NV6,|50,|-1,|-1,"));
  }
  peers.tick(3);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused a death drop of Character, which is alive"), 1)
      << log.texts().back();
  {
    World::Scope scope(*host);
    CopyOn<CharacterSystem>(*host, a)->ApplyDamage(255, Vec3{0, 0, 1}, -1, 0);
  }
  peers.tick(10);
  std::vector<ItemBackpack*> bags = host->FindObjectsOfType<ItemBackpack>();
  ASSERT_EQ(bags.size(), 1u);
  EXPECT_EQ(bags[0]->SyncItemdata, "NV6,NV7,|5,2,|-1,-1,|-1,-1,");
  EXPECT_EQ(on(c1, a)->Items.size(), 0u) << "what is in the bag is no longer carried";
  {
    World::Scope scope(*c1);
    CopyOn<CharacterItemDroper>(*c1, a)->Command<&CharacterItemDroper::CmdDropItem>(std::string("NV6,|50,|-1,|-1,"));
  }
  peers.tick(3);
  EXPECT_EQ(host->FindObjectsOfType<ItemBackpack>().size(), 1u) << "one drop a death";

  // Reached by both the living player twice and the dead one in one frame, it opens once.
  {
    World::Scope scope(*host);
    bags[0]->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, b)));
    bags[0]->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, b)));
    bags[0]->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, a)));
  }
  peers.tick(10);
  EXPECT_EQ(on(c2, b)->GetItemNum(item(c2, kBandage)), 5);
  EXPECT_EQ(on(c2, b)->GetItemNum(item(c2, kFood)), 2);
  EXPECT_TRUE(host->FindObjectsOfType<ItemBackpack>().empty());
  expectListsAsTheServerKnows();
}

TEST(Drops, TheChanceOfADropAtItsRates) {
  struct Case {
    float rate;
    int drops;         // of the hundred rolls
    int lowestDrop;
  } cases[] = {{1, 100, 0}, {0, 1, 99}, {0.5f, 50, 50}};
  for (const Case& c : cases) {
    int drops = 0, lowest = 100;
    for (int r = 0; r < 100; ++r)
      if (DropRolls(c.rate, r)) {
        ++drops;
        lowest = std::min(lowest, r);
      }
    EXPECT_EQ(drops, c.drops) << c.rate;
    EXPECT_EQ(lowest, c.lowestDrop) << c.rate;
  }
}

TEST_F(Containers, SplitDropsCreatureLootAndACrateOpenedOnce) {
  SceneObject* me = &CopyOn<CharacterSystem>(*host, a)->object();
  auto pickups = [&] {
    std::vector<ItemData*> out;
    for (ItemData* d : host->FindObjectsOfType<ItemData>())
      if (d->GetComponent<NetworkIdentity>()->netId() && !d->GetComponent<CharacterInventory>()) out.push_back(d);
    return out;
  };
  {
    // An empty inventory's text leaves nothing.
    World::Scope scope(*host);
    me->GetComponent<CharacterItemDroper>()->DropSplit = true;
    me->GetComponent<CharacterSystem>()->ApplyDamage(255, Vec3{0, 0, 1}, -1, 0);
  }
  peers.tick(10);
  EXPECT_TRUE(pickups().empty());

  // A creature whose counts list is shorter than its items drops one of the one it picks.
  {
    World::Scope scope(*host);
    SceneObject* creature = host->CreateObject("Creature");
    creature->transform().setPosition({10, 1, 10});
    creature->transform().setLocalScale({4, 1, 4});
    auto* loot = creature->AddComponent<ItemDropAfterDead>();
    loot->Item = {Ref<ItemData>(item(host, kFood)), Ref<ItemData>(item(host, kCap))};
    loot->DropNum = {5};
    loot->DropItem();
  }
  peers.tick(3);
  ASSERT_EQ(pickups().size(), 1u);
  ItemData* loot = pickups()[0];
  EXPECT_EQ(loot->Quantity, 1);
  const Vec3 at = loot->transform().position();
  EXPECT_TRUE(at.x >= 8 && at.x < 12 && at.z >= 8 && at.z < 12) << at.x << " " << at.z;
  EXPECT_NEAR(at.y, 0.1f, 0.01f) << "on the ground, with the offset";

  // A crate with no items of its own drops from the whole catalogue, once, though both players
  // reach it in the same frame.
  {
    World::Scope scope(*host);
    Norvo::Of(*host).aiManager = Ref<AIManager>(host->CreateObject("AI")->AddComponent<AIManager>());
    for (NetId who : {a, b}) CopyOn<CharacterSystem>(*host, who)->object().tag = "Player";
    SceneObject* crate = host->Instantiate(*host->templates().Load("templates/test/world/crate"), {1.5f, 0.5f, 0},
                                           Quat::identity());
    ASSERT_TRUE(Peers::peer(*host).Spawn(crate));
  }
  peers.tick(20);
  std::vector<ItemData*> dropped = pickups();
  std::erase(dropped, loot);
  EXPECT_EQ(dropped.size(), 4u);
  for (const ItemData* d : dropped) EXPECT_NE(Catalogue(*host)->GetItemDataByID(d->ItemID), nullptr);
}

}  // namespace
}  // namespace norvo::testing
