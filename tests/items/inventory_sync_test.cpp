// Inventories between a host and two clients: what one wears and holds, every machine shows (a
// late joiner too); a pick-up is taken once, by one character, and vanishes everywhere, or stays
// when its taker has no room; and a hostile client's commands change nothing.
#include <gtest/gtest.h>

#include <limits>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_system.h"
#include "item_fixture.h"
#include "world_pickups.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo::testing {
namespace {

// The order matters: these values are catalogue indices, passed to GetItem and written as numbers
// in sticker texts, so kPistol appears there as 5 and kHelmet as 2.
enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood, kCap };

struct InventorySync : ::testing::Test {
  InventorySync() { WriteItemData(data); }
  void SetUp() override {
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable("templates/test/items/character");
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
  }
  static NetworkPeer& peer(World* w) { return Peers::peer(*w); }
  NetId join(World* w) {
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
    EXPECT_NE(mine, nullptr);
    peers.tick(10);
    return mine ? mine->netId() : NetId{};
  }
  static CharacterInventory* on(World* w, NetId id) { return CopyOn<CharacterInventory>(*w, id); }
  static ItemData* item(World* w, int i) { return Catalogue(*w)->GetItem(i); }
  std::vector<ItemData*> copies(NetId id) { return PickupCopies(id, {host, c1, c2}); }
  NetId spawnPickup(int i, Vec3 at, Vec3 size = {1, 1, 1}) { return SpawnPickup(*host, i, at, size); }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  CharacterPlayers players{"templates/test/items/character"};
};

TEST_F(InventorySync, EveryMachineShowsWhatTheOwnerWearsAndHoldsALateJoinerToo) {
  const NetId id = join(c1);
  CharacterInventory* mine = on(c1, id);
  ASSERT_TRUE(mine->IsOwner());
  ASSERT_FALSE(on(host, id)->IsOwner());
  ServerGrants(*host, id, kHelmet, 1);
  ServerGrants(*host, id, kPistol, 1, 7);
  {
    World::Scope scope(*c1);
    mine->AddItemByItemData(item(c1, kHelmet), 1, -1, -1);
    mine->AddItemByIndex(kPistol, 1, 7);
  }
  peers.tick(10);
  const std::string worn = "5,-1,2,-1,-1,-1,-1,";
  EXPECT_EQ(mine->GenStickerTextData(), worn);
  join(c2);
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    SCOPED_TRACE(w->name());
    CharacterInventory* copy = on(w, id);
    EXPECT_EQ(copy->StickerTextData, worn);
    EXPECT_EQ(copy->GenStickerTextData(), worn);
    EXPECT_EQ(copy->itemStickers[kHead]->GetEquipped()->itemType, EquipType::Head);
    ASSERT_NE(copy->TDEquipment.get(), nullptr) << "the hand's view plays the attack effects everywhere";
  }
  EXPECT_TRUE(on(c1, id)->Items.size() == 2 && on(c2, id)->Items.empty()) << "only the owner has the list";

  // Taking the helmet off reaches everyone within a few frames, in one text.
  const int before = peer(c2).counters().channels[kReliableChannel].messagesIn;
  {
    World::Scope scope(*c1);
    mine->UnEquipItem(mine->Items[0]);
  }
  peers.tick(10);
  for (World* w : {host, c1, c2}) EXPECT_EQ(on(w, id)->GenStickerTextData(), "5,-1,-1,-1,-1,-1,-1,") << w->name();
  EXPECT_LE(peer(c2).counters().channels[kReliableChannel].messagesIn - before, 2);
}

TEST_F(InventorySync, TwoHandsOnOnePickupInOneFrameGiveItToExactlyOne) {
  const NetId a = join(c1);
  const NetId b = join(c2);
  peers.tick(20);
  // Between the two characters (x = 3 and 6), reaching both hands.
  const NetId pickup = spawnPickup(kFood, {4.5f, 0.5f, 0}, {4, 1, 1});
  // The box spans x 2.5 to 6.5 and so covers both characters. Seeing three copies first shows that
  // the later absence is a removal, not a spawn that never came.
  peers.tick(2);
  EXPECT_EQ(copies(pickup).size(), 3u);
  ASSERT_TRUE(peers.tickUntil([&] { return copies(pickup).empty(); }, 50)) << "it vanishes on every machine";
  // Each count is read on its owner's machine, since only the owner has the list. Giving the stack
  // to both would make 8, and a split such as 2 and 2 fails the second check.
  const int gainedA = on(c1, a)->GetItemNum(item(c1, kFood)), gainedB = on(c2, b)->GetItemNum(item(c2, kFood));
  EXPECT_EQ(gainedA + gainedB, 4) << "exactly one gained its four";
  EXPECT_TRUE(gainedA == 0 || gainedB == 0);

  // The use ray's way: both players in one frame, one of them twice (two colliders hit).
  const NetId second = spawnPickup(kAmmo, {20, 0.5f, 20});
  peers.tick(2);
  {
    // This pickup lies far from both characters, so only these calls can take it. No tick runs
    // between them: the repeat and the later request both arrive before the removal can reach the
    // clients.
    World::Scope scope(*host);
    ItemData* there = CopyOn<ItemData>(*host, second);
    there->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, b)));
    there->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, b)));
    there->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, a)));
  }
  ASSERT_TRUE(peers.tickUntil([&] { return copies(second).empty(); }, 50));
  EXPECT_EQ(on(c2, b)->GetItemNum(item(c2, kAmmo)), 4) << "the first to ask, once";
  EXPECT_EQ(on(c1, a)->GetItemNum(item(c1, kAmmo)), 0);
}

// Offered to a character nobody answers for (the server's own, with a hand), a pick-up is free
// again after a moment, and the next character takes it, its account with it.
TEST_F(InventorySync, AnOfferNobodyAnswersLapses) {
  const NetId a = join(c1);
  peers.tick(20);
  SceneObject* unowned = nullptr;
  {
    World::Scope scope(*host);
    unowned = host->Instantiate(*host->templates().Load("templates/test/items/character"), Vec3{30, 0.05f, 30},
                                Quat::identity());
    ASSERT_TRUE(peer(host).Spawn(unowned));
  }
  const NetId pickup = spawnPickup(kFood, {20, 0.5f, 20});
  peers.tick(2);
  auto offer = [&](SceneObject& to) {
    World::Scope scope(*host);
    CopyOn<ItemData>(*host, pickup)->Pickup(Ref<CharacterSystem>(to.GetComponent<CharacterSystem>()));
  };
  offer(*unowned);
  offer(CopyOn<CharacterSystem>(*host, a)->object());
  peers.tick(10);
  EXPECT_EQ(copies(pickup).size(), 2u) << "still reserved, on the host and c1";
  peers.tick(static_cast<int>(ItemData::kOfferLapse / 0.02) + 1);
  offer(CopyOn<CharacterSystem>(*host, a)->object());
  ASSERT_TRUE(peers.tickUntil([&] { return copies(pickup).empty(); }, 50));
  EXPECT_EQ(on(c1, a)->GetItemNum(item(c1, kFood)), 4);
  EXPECT_EQ(on(host, a)->account().Count(kFood), 4);
}

TEST_F(InventorySync, APickupTheTakerHasNoRoomForStaysInTheWorld) {
  const NetId a = join(c1);
  peers.tick(20);
  CharacterInventory* mine = on(c1, a);
  // The limit is set on the owner's copy alone; the host's copy is left as it was, so the refusal
  // has to come from the client.
  mine->Limited = true;
  mine->LimitedSlot = 0;
  LogCapture log(host->log());
  const NetId pickup = spawnPickup(kFood, on(host, a)->transform().position() + Vec3{0, 0.5f, 0});
  peers.tick(100);  // two seconds on it
  EXPECT_EQ(copies(pickup).size(), 2u) << "on the host and c1";
  EXPECT_EQ(mine->Items.size(), 0u);
  EXPECT_LE(log.count("Entrou"), 3) << "offered again only after a moment, not every step";
  mine->LimitedSlot = 1;
  ASSERT_TRUE(peers.tickUntil([&] { return copies(pickup).empty(); }, 100)) << "with room it is taken";
  EXPECT_EQ(mine->GetItemNum(item(c1, kFood)), 4);
}

TEST_F(InventorySync, AHostileClientsCommandsChangeNothing) {
  const NetId a = join(c1);
  const NetId b = join(c2);
  peers.tick(20);
  // An open trade with a box on the server that holds one stack.
  SceneObject* box = host->CreateObject("Box");
  auto* stock = box->AddComponent<CharacterInventory>();
  {
    World::Scope scope(*host);
    stock->AddItemByItemDataNoLimit(item(host, kAmmo), 10, -1, -1);
  }
  on(host, a)->PeerTrade = Ref<CharacterInventory>(stock);
  peers.tick(2);
  const std::string worn = on(host, a)->StickerTextData;
  const size_t spawned = peer(host).spawned().size();
  const Vec3 here = on(c1, a)->transform().position();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CharacterInventory* mine = on(c1, a);

  struct Case {
    const char* name;
    std::function<void()> send;
  } cases[] = {
      {"take from stack 999", [&] { mine->Command<&CharacterInventory::CmdRemoveItemSync>(999, std::string("NV1"), 1); }},
      {"take -5", [&] { mine->Command<&CharacterInventory::CmdRemoveItemSync>(0, std::string("NV1"), -5); }},
      {"take what the stack does not hold", [&] {
         mine->Command<&CharacterInventory::CmdRemoveItemSync>(0, std::string("NV7"), 1);
       }},
      {"give -5", [&] { mine->Command<&CharacterInventory::CmdAddItemSync>(std::string("NV1"), -5, -1, -1); }},
      {"give an unknown item", [&] { mine->Command<&CharacterInventory::CmdAddItemSync>(std::string("NV999"), 5, -1, -1); }},
      {"put at 999", [&] { mine->Command<&CharacterInventory::CmdPutCollector>(std::string("NV1"), 999, 5, -1); }},
      {"put -5", [&] { mine->Command<&CharacterInventory::CmdPutCollector>(std::string("NV1"), 0, -5, -1); }},
      {"drop far away", [&] {
         mine->Command<&CharacterInventory::CmdDropitem>(std::string("NV7"), -1, 5, here + Vec3{50, 0, 0}, Quat::identity());
       }},
      {"drop -5", [&] { mine->Command<&CharacterInventory::CmdDropitem>(std::string("NV7"), -1, -5, here, Quat::identity()); }},
      {"drop an unknown item", [&] {
         mine->Command<&CharacterInventory::CmdDropitem>(std::string("NV999"), -1, 1, here, Quat::identity());
       }},
      {"drop turned by no number", [&] {
         mine->Command<&CharacterInventory::CmdDropitem>(std::string("NV7"), -1, 1, here, Quat{nan, 0, 0, 1});
       }},
      {"armour on the head", [&] {
         mine->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("-1,-1,4,-1,-1,-1,-1,"), 77);
       }},
      {"ammunition in the hand", [&] {
         mine->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("1,-1,-1,-1,-1,-1,-1,"), 78);
       }},
      {"an item the catalogue has not", [&] {
         mine->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("-1,-1,99,-1,-1,-1,-1,"), 79);
       }},
      {"more entries than stickers", [&] {
         mine->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("-1,-1,2,-1,-1,-1,-1,2,"), 80);
       }},
      {"a foreign character's stickers", [&] {
         on(c1, b)->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("-1,-1,2,-1,-1,-1,-1,"), 81);
       }},
  };
  for (const Case& c : cases) {
    {
      World::Scope scope(*c1);
      c.send();
    }
    peers.tick(3);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stock->GetItemDataText(), "NV1,|10,|-1,|-1,");
    EXPECT_EQ(on(host, a)->StickerTextData, worn);
    EXPECT_EQ(on(c2, b)->StickerTextData, on(host, b)->StickerTextData);
    EXPECT_EQ(on(c2, a)->GenStickerTextData(), on(host, a)->GenStickerTextData());
    EXPECT_EQ(peer(host).spawned().size(), spawned);
    EXPECT_EQ(peer(host).connections().size(), 3u) << "still connected";
  }

  // The same commands within their ranges, on what the server gave, do what they say.
  // The owner's own list holds the helmet too: the take below changes that list, and the owner
  // then sends what it wears itself.
  ServerGrants(*host, a, kFood, 5);
  ServerGrants(*host, a, kHelmet, 1);
  {
    World::Scope scope(*c1);
    mine->AddItemByItemData(item(c1, kHelmet), 1, -1, -1);
    mine->Command<&CharacterInventory::CmdRemoveItemSync>(0, std::string("NV1"), 4);
    mine->Command<&CharacterInventory::CmdDropitem>(std::string("NV7"), -1, 5, here + Vec3{-2, 0, -2}, Quat::identity());
    mine->Command<&CharacterInventory::CmdUpdateOtherInventory>(std::string("-1,-1,2,-1,-1,-1,-1,"), 90);
  }
  peers.tick(5);
  EXPECT_EQ(stock->GetItemDataText(), "NV1,|6,|-1,|-1,");
  EXPECT_EQ(peer(host).spawned().size(), spawned + 1);
  EXPECT_EQ(on(c2, a)->GenStickerTextData(), "-1,-1,2,-1,-1,-1,-1,");
}

}  // namespace
}  // namespace norvo::testing
