// One character's inventory on a host: stacking, capacity, removing, wearing, the hand, quick
// slots, starter items, drops, the text forms read into it, and their log lines.
#include <gtest/gtest.h>

#include <climits>

#include "../platform/replication/net_harness.h"
#include "item_fixture.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo::testing {
namespace {

// The values are catalogue indices, so the order has to match the first nine rows of kCatalogue:
// kFood is 7 and its ID is "NV7".
enum Item { kRifle, kAmmo, kHelmet, kKnife, kArmour, kPistol, kBandage, kFood, kCap };

// Gives each test a host world with "level" loaded and one spawned character, whose inventory is
// inv. The files are written in the constructor, before SetUp adds the world that loads them.
struct Inventory : ::testing::Test {
  Inventory() { WriteItemData(data); }
  void SetUp() override {
    w = &peers.add("host");
    w->scenes().LoadScene("level");
    Peers::peer(*w).RegisterSpawnable("templates/test/items/character");
    ASSERT_TRUE(Peers::peer(*w).StartHost(Address()));
    peers.tick(2);
    World::Scope scope(*w);
    SceneObject* body = w->Instantiate(*w->templates().Load("templates/test/items/character"), {0, 0.05f, 0},
                                       Quat::identity());
    ASSERT_TRUE(Peers::peer(*w).Spawn(body));
    inv = body->GetComponent<CharacterInventory>();
    peers.tick(2);
  }
  // Returns the shared catalogue entry, so a change made through it is seen by whoever else looks
  // the item up in this world.
  ItemData* item(int i) const { return Catalogue(*w)->GetItem(i); }
  // Indexes itemStickers directly, which holds only while TestSticker lists the stickers in the
  // order of the character template's children.
  ItemSticker* sticker(TestSticker s) const { return inv->itemStickers[s].get(); }
  // The pick-ups lying in the world, by item.
  std::vector<ItemData*> lying(int i) const {
    std::vector<ItemData*> out;
    // The netId check leaves out item data that was instantiated here but not spawned, such as the
    // plain copy in the stacking test.
    for (ItemData* d : w->FindObjectsOfType<ItemData>())
      if (d->ItemIndex == i && d->netId() != 0) out.push_back(d);
    return out;
  }

  TestData data;
  // Declared after data because it is built from data's folder. Members are destroyed in reverse,
  // so the peers go before data does.
  Peers peers{data.dir()};
  World* w = nullptr;
  CharacterInventory* inv = nullptr;
};

TEST_F(Inventory, StacksStackableItemsAndGivesEveryOtherItemAStackOfOne) {
  World::Scope scope(*w);
  inv->AddItemByItemData(item(kFood), 5, -1, -1);
  inv->AddItemByItemData(item(kFood), 5, -1, -1);
  inv->AddItemByItemData(item(kKnife), 5, -1, 0);
  // The sections are IDs, counts, tags and quick slots. Two adds of 5 food make one stack of 10,
  // while the knife does not stack and so keeps 1 of the 5 asked for.
  EXPECT_EQ(inv->GetItemDataText(), "NV7,NV3,|10,1,|-1,-1,|-1,0,");
  // World copies enter as their catalogue entry.
  SceneObject* copy = w->Instantiate(item(kFood)->object());
  // The add asks for tag 9 and quick slot 3, but the food already has a stack: 10 + 2 = 12, and
  // both markers stay at -1.
  Stack food = inv->AddItemByItemData(copy->GetComponent<ItemData>(), 2, 9, 3);
  EXPECT_EQ(food->Item.get(), item(kFood));
  EXPECT_EQ(food->Num, 12);
  EXPECT_EQ(food->NumTag, -1) << "joining keeps the stack's tag and quick slot";
  // Counts saturate instead of overflowing.
  inv->AddItemByItemData(item(kFood), INT_MAX, -1, -1);
  // 12 + INT_MAX does not fit in an int, so the count stops at the largest value.
  EXPECT_EQ(food->Num, INT_MAX);
  // Nothing for nothing, and nothing for what the catalogue does not have.
  LogCapture log(w->log());
  // Only the copy's ID changes. The catalogue entry keeps "NV7", so the copy no longer maps to
  // anything.
  copy->GetComponent<ItemData>()->ItemID = "NV99";
  EXPECT_EQ(inv->AddItemByItemData(copy->GetComponent<ItemData>(), 1, -1, -1), nullptr);
  EXPECT_EQ(inv->AddItemByItemData(item(kAmmo), 0, -1, -1), nullptr);
  EXPECT_EQ(inv->AddItemByIndex(99, 1, -1), nullptr);
  // Three adds were refused but two lines appear: asking for zero of a known item is turned down
  // silently.
  EXPECT_EQ(log.lines().size(), 2u) << "one line per unknown item";
  EXPECT_EQ(inv->Items.size(), 2u);
}

TEST_F(Inventory, ALimitedInventoryRefusesANewKindButNotMoreOfOneItHas) {
  World::Scope scope(*w);
  inv->Limited = true;
  // The limit counts stacks, not units: one food and one ammo already fill both places.
  inv->LimitedSlot = 2;
  inv->AddItemByItemData(item(kFood), 1, -1, -1);
  inv->AddItemByItemData(item(kAmmo), 1, -1, -1);
  // Read after the two successful adds, so that they cannot account for the difference checked
  // below.
  const int count = inv->UpdateCount;
  EXPECT_FALSE(inv->AddItemTest(item(kBandage), 1));
  EXPECT_EQ(inv->AddItemByItemData(item(kBandage), 1, -1, -1), nullptr);
  EXPECT_NE(inv->UpdateCount, count) << "a refused add still counts as a change";
  EXPECT_TRUE(inv->AddItemTest(item(kAmmo), 5));
  EXPECT_EQ(inv->AddItemByItemData(item(kAmmo), 5, -1, -1)->Num, 6);
  // A zero count fails the test even for a kind that already has a stack.
  EXPECT_FALSE(inv->AddItemTest(item(kAmmo), 0));
  EXPECT_NE(inv->AddItemByItemDataNoLimit(item(kBandage), 1, -1, -1), nullptr) << "texts are not capped";
}

TEST_F(Inventory, RemovingTakesWhatIsThereAndSaysWhenNothingIs) {
  World::Scope scope(*w);
  LogCapture log(w->log());
  Stack food = inv->AddItemByItemData(item(kFood), 5, -1, -1);
  // Asking for 7 of 5 succeeds and takes the 5 that are there; a short stack is not a failure.
  EXPECT_TRUE(inv->RemoveItem(item(kFood), 7));
  EXPECT_TRUE(inv->Items.empty()) << "emptied and removed";
  EXPECT_FALSE(inv->RemoveItem(item(kFood), 1)) << "none left";

  Stack ammo = inv->AddItemByItemData(item(kAmmo), 3, -1, -1);
  // The handle shares the stack with the inventory, so this write empties it in place while it
  // stays in the list. Removal then meets a listed stack of zero.
  ammo->Num = 0;  // as a screen may leave it
  EXPECT_FALSE(inv->RemoveItemByIndex(kAmmo, 1));
  EXPECT_FALSE(log.contains("Rifle ammo Is no more")) << "by index it fails without the line";
  EXPECT_FALSE(inv->RemoveItem(item(kAmmo), 1));
  // Both routes refuse the empty stack, but only removal by item data writes the line, hence
  // exactly one.
  EXPECT_EQ(log.count("Rifle ammo Is no more"), 1);

  // Two stacks of 4 are not one of 6.
  inv->RemoveAllItem();
  inv->AddItemByItemData(item(kFood), 4, -1, -1);
  inv->AddItemByItemData(item(kAmmo), 4, -1, -1);
  // Overwrites the ammo at position 1 with food. Adding food would have joined the first stack, so
  // this is how the test gets two stacks of one item.
  inv->putCollector("NV7", 1, 4, -1);
  EXPECT_EQ(inv->GetItemDataText(), "NV7,NV7,|4,4,|-1,-1,|-1,-1,");
  // The stacks hold 8 together, yet the check wants a single stack that covers the 6.
  EXPECT_FALSE(inv->CheckItem(item(kFood), 6));
  EXPECT_TRUE(inv->CheckItem(item(kFood), 4));
  // Likewise counts one stack, giving 4 and not 8.
  EXPECT_EQ(inv->GetItemNum(item(kFood)), 4);
  EXPECT_FALSE(inv->RemoveItemByCollectorIndex(999, 1));
  // A negative count is refused, so removing cannot be used to add units.
  EXPECT_FALSE(inv->RemoveItemByCollectorIndex(0, -5));
}

TEST_F(Inventory, DroppingSpawnsThePickupOfTheUnitsRemovedBehindTheCharacter) {
  World::Scope scope(*w);
  Stack food = inv->AddItemByItemData(item(kFood), 5, 3, -1);
  // Asks for 9 of 5. The pick-up must carry what was really removed, or dropping would create
  // items.
  inv->DropItemByCollector(food, 9);
  peers.tick(2);
  ASSERT_EQ(lying(kFood).size(), 1u);
  ItemData* dropped = lying(kFood)[0];
  EXPECT_EQ(dropped->Quantity, 5) << "five were there, five reappear";
  EXPECT_EQ(dropped->NumTag, 3);
  // The offset is added in world axes; the character was instantiated without rotation.
  const Vec3 at = inv->transform().position() + Vec3{-2, 0, -2};
  EXPECT_LT(Distance(dropped->transform().position(), at), 0.01f);
  EXPECT_TRUE(inv->Items.empty());
  // The handle outlives the stack's place in the list, so the drop has to notice that the
  // inventory no longer holds it.
  inv->DropItemByCollector(food, 1);
  peers.tick(2);
  EXPECT_EQ(lying(kFood).size(), 1u) << "a stack that is gone drops nothing";
}

TEST_F(Inventory, WearingReplacesWhatTheOnlyStickerOfTheKindShowed) {
  World::Scope scope(*w);
  Stack helmet = inv->AddItemByItemData(item(kHelmet), 1, -1, -1);
  EXPECT_EQ(helmet->EquipIndex, kHead) << "the helmet equips itself";
  EXPECT_EQ(sticker(kHead)->ItemIndex, kHelmet);
  // The child count is the number of views on the sticker, so a leftover helmet would show up as 2
  // after the swap below.
  EXPECT_EQ(sticker(kHead)->transform().childCount(), 1);
  Stack cap = inv->AddItemByItemData(item(kCap), 1, -1, -1);
  // Unlike the helmet, the cap has no AutoEquip flag, so it is worn only through this call.
  inv->EquipItemByCollector(cap);
  EXPECT_EQ(cap->EquipIndex, kHead);
  EXPECT_EQ(helmet->EquipIndex, -1);
  EXPECT_EQ(sticker(kHead)->transform().childCount(), 1) << "one view, the cap's";
  EXPECT_EQ(sticker(kHead)->ItemIndex, kCap);
  EXPECT_EQ(sticker(kHead)->itemCollector, cap);
  // Armour does not go on the head.
  Stack armour = inv->AddItemByItemData(item(kArmour), 1, -1, -1);
  EXPECT_FALSE(inv->EquipItemToStickerByCollector(armour, sticker(kHead)));
  EXPECT_TRUE(inv->EquipItemToStickerByCollector(armour, sticker(kBody)));
  // One catalogue index per sticker, in TestSticker order, with -1 for nothing: the cap (8) is at
  // position 2, the head, and the armour (4) at position 6, the body.
  EXPECT_EQ(inv->GenStickerTextData(), "-1,-1,8,-1,-1,-1,4,");
}

TEST_F(Inventory, StarterItemsGetQuickSlotsInOrderAndTheFirstWeaponIsHeld) {
  World::Scope scope(*w);
  // The second entry has no item. It is skipped without using up a quick slot, so the rifle gets 1
  // and the knife 2.
  inv->StarterItems = {{Ref<ItemData>(item(kFood)), 3}, {Ref<ItemData>(), 1}, {Ref<ItemData>(item(kRifle)), 1},
                       {Ref<ItemData>(item(kKnife)), 1}};
  inv->ApplyStarterItem();
  EXPECT_EQ(inv->GetItemDataText(), "NV7,NV0,NV3,|3,1,1,|-1,-1,-1,|0,1,2,");
  Stack rifle = inv->Items[1];
  // Food comes first in the list but has no held view, so the rifle is the first item that can be
  // taken in hand.
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(rifle->EquipIndex, kBack);
  EXPECT_EQ(sticker(kHand)->ItemIndex, kRifle);
  EXPECT_EQ(inv->TDEquipment.get(), sticker(kHand)->GetEquipped());
  EXPECT_FALSE(sticker(kBack)->IsVisible) << "the held gun is not also drawn on the back";
  // The rifle's index 0 appears at the hand position only. The back sticker writes -1 while it is
  // hidden, although the stack's EquipIndex is still kBack.
  EXPECT_EQ(inv->GenStickerTextData(), "0,-1,-1,-1,-1,-1,-1,");
  ASSERT_NE(inv->FPSEquipment.get(), nullptr);
  EXPECT_EQ(inv->FPSEquipment->ItemID, "NV0");
  EXPECT_EQ(inv->GetCollectorFPSindex(), 1);
  EXPECT_TRUE(inv->IsReady);
}

TEST_F(Inventory, PickingUpAUniqueItemPushesOutTheOneOfItsKind) {
  World::Scope scope(*w);
  LogCapture log(w->log());
  // The tag comes before the count here: 30 cartridges, one rifle. The AddItem calls take the
  // count first.
  inv->ReceiveItem("NV0", 30, 1);
  EXPECT_EQ(inv->Items[0]->EquipIndex, -1) << "added, not worn";
  inv->ReceiveItem("NV0", 12, 1);
  EXPECT_EQ(log.count("Drop from inventoryRifle"), 1);
  peers.tick(2);
  ASSERT_EQ(lying(kRifle).size(), 1u);
  EXPECT_EQ(lying(kRifle)[0]->NumTag, 30) << "the old gun goes, with its cartridges";
  // The new rifle has tag 12 and the stack count is still 1, so the old one was replaced and not
  // joined.
  EXPECT_EQ(inv->GetItemDataText(), "NV0,|1,|12,|-1,");

  // Worn on the one sticker of its kind: the second one replaces it there.
  inv->EquipItemByCollector(inv->Items[0]);
  log.clear();
  inv->ReceiveItem("NV0", 5, 1);
  // A worn item leaves by its slot, with a different line from that of one merely carried. The log
  // was cleared so that the earlier replacement does not count.
  EXPECT_EQ(log.count("Drop from slotRifle"), 1);
  EXPECT_EQ(inv->GetItemDataText(), "NV0,|1,|5,|-1,");
  // An id the catalogue does not have changes nothing.
  inv->ReceiveItem("NV99", -1, 1);
  EXPECT_EQ(inv->Items.size(), 1u);
}

TEST_F(Inventory, ASecondGunGoesToTheBagAndTheHandKeepsTheFirstUntilThePlayerTakesIt) {
  World::Scope scope(*w);
  Stack rifle = inv->AddItemByIndex(kRifle, 1, 25);
  ASSERT_TRUE(rifle->InUse);
  Stack pistol = inv->AddItemByIndex(kPistol, 1, 7);
  EXPECT_FALSE(pistol->InUse) << "walked over, not taken in hand";
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(sticker(kHand)->itemCollector, rifle);
  EXPECT_EQ(pistol->EquipIndex, kHip) << "worn where its kind has room";
  inv->ToggleUseEquipped(pistol);
  EXPECT_TRUE(pistol->InUse) << "the player takes it";
  EXPECT_EQ(sticker(kHand)->itemCollector, pistol);
}

TEST_F(Inventory, TheLastUnitOfAWornHeldItemTakesEveryViewWithIt) {
  World::Scope scope(*w);
  // The pistol's AutoToggle flag puts it in three places at once: the hand, the first-person view
  // and the hip. Removing its last unit has to clear all three.
  Stack pistol = inv->AddItemByIndex(kPistol, 1, 7);
  ASSERT_TRUE(pistol->InUse) << "AutoToggle: worn and held";
  ASSERT_FALSE(sticker(kView)->IsEmpty());
  ASSERT_FALSE(sticker(kHip)->IsEmpty());
  EXPECT_TRUE(inv->RemoveItemByCollector(pistol, 1));
  EXPECT_TRUE(sticker(kHand)->IsEmpty());
  EXPECT_TRUE(sticker(kView)->IsEmpty());
  EXPECT_TRUE(sticker(kHip)->IsEmpty());
  EXPECT_EQ(inv->GenStickerTextData(), "-1,-1,-1,-1,-1,-1,-1,");
  // With nothing in hand, the default hand is taken at the end of the frame.
  inv->DefaultHand = Ref<FPSItemEquipment>(item(kKnife)->ItemFPS.get());
  // DefaultHand is set after the pistol is gone, so this tick is what fills the empty view. The
  // knife shown is not in the inventory, which has no stacks left.
  peers.tick();
  EXPECT_FALSE(sticker(kView)->IsEmpty());
  EXPECT_EQ(inv->FPSEquipment->ItemID, "NV3");
}

TEST_F(Inventory, SwappingAndOverwritingStacksKeepEveryMarkerWithItsItem) {
  World::Scope scope(*w);
  Stack food = inv->AddItemByItemData(item(kFood), 4, -1, 0);
  Stack rifle = inv->AddItemByIndex(kRifle, 1, 25);
  ASSERT_TRUE(rifle->InUse);
  // Exchanges the two stacks' places in the list. The collectors themselves move, so handles,
  // stickers and markers that refer to them stay right.
  inv->SwarpCollector(food, rifle);
  EXPECT_EQ(inv->Items[0], rifle);
  EXPECT_EQ(rifle->NumTag, 25) << "the held gun's cartridges stay with the gun";
  EXPECT_TRUE(rifle->InUse);
  EXPECT_EQ(rifle->EquipIndex, kBack);
  EXPECT_EQ(sticker(kHand)->itemCollector, rifle);
  // The food keeps quick slot 0 although it now stands second: a quick slot follows its stack, not
  // the position.
  EXPECT_EQ(inv->GetItemDataText(), "NV0,NV7,|1,4,|25,-1,|-1,0,");
  peers.tick();
  EXPECT_EQ(food->InventoryIndex, 1);

  const std::string before = inv->GetItemDataText();
  // Two stacks make 0 and 1 the valid positions, so 5 and -1 are refused; the next call has a
  // valid position but an unknown ID.
  inv->putCollector("NV1", 5, 10, -1);
  inv->putCollector("NV1", -1, 10, -1);
  inv->putCollector("NV99", 0, 10, -1);
  // A fresh collector has InventoryIndex 0 and ItemIndex 0, just like the rifle in first place. It
  // must be told apart by identity, not by its numbers.
  inv->SwarpCollector(food, std::make_shared<ItemCollector>());
  EXPECT_EQ(inv->GetItemDataText(), before) << "out of range, unknown or foreign: nothing";

  // Overwriting the held, worn gun takes it off and out of hand first.
  inv->putCollector("NV1", 0, 10, -1);
  // The same collector is reused for the new contents, so the old handle now reads as ammunition.
  // That is why the gun's markers and views must be cleared first.
  EXPECT_EQ(rifle->ItemIndex, kAmmo);
  EXPECT_FALSE(rifle->InUse);
  EXPECT_EQ(rifle->EquipIndex, -1);
  EXPECT_TRUE(sticker(kBack)->IsEmpty());
  EXPECT_TRUE(sticker(kHand)->IsEmpty());
  EXPECT_EQ(inv->GetItemDataText(), "NV1,NV7,|10,4,|-1,-1,|-1,0,");
}

TEST_F(Inventory, QuickSlotsBelongToOneStack) {
  World::Scope scope(*w);
  Stack food = inv->AddItemByItemData(item(kFood), 1, -1, 3);
  Stack ammo = inv->AddItemByItemData(item(kAmmo), 1, -1, -1);
  // Takes quick slot 3 from whichever stack has it and gives it to the stack passed in; it does
  // not just free the slot.
  inv->DeleteShortcut(ammo, 3);
  EXPECT_EQ(food->Shortcut, -1);
  EXPECT_EQ(inv->GetItemCollectorByShortCutIndex(3), ammo);
  // Exchanges the two values, so the food gets 3 back and the ammo gets the food's -1.
  inv->SwarpShortcut(food, ammo);
  EXPECT_EQ(food->Shortcut, 3);
  EXPECT_EQ(ammo->Shortcut, -1);
}

TEST_F(Inventory, ReadsItemTextsIntoTheList) {
  World::Scope scope(*w);
  LogCapture log(w->log());
  inv->AddItemByItemData(item(kBandage), 2, -1, -1);
  // A four-section text replaces the list, so the two bandages added above must be gone.
  inv->SetItemsFromText("NV3,NV7,|1,30,|-1,25,|0,-1,");
  EXPECT_EQ(inv->GetItemDataText(), "NV3,NV7,|1,30,|-1,25,|0,-1,");
  inv->SetItemsFromText("NV1,|3,|-1,");
  EXPECT_EQ(inv->GetItemDataText(), "NV3,NV7,|1,30,|-1,25,|0,-1,") << "three sections do not replace";
  // Adds to the list and needs only three sections. NV1 comes in with 3 and no quick slot, NV99 is
  // logged and passed over, and the count "abc" reads as 0, so the food stays at 30.
  inv->AddItemFromText("NV1,NV99,NV7,|3,1,abc,|-1,-1,4,");
  EXPECT_EQ(inv->GetItemDataText(), "NV3,NV7,NV1,|1,30,3,|-1,25,-1,|0,-1,-1,");
  EXPECT_EQ(log.count(LogLevel::Warning, "The catalogue has no item NV99"), 1);
  // This is a complete text of an empty inventory, so it clears the list, whereas the
  // three-section text above was ignored.
  inv->SetItemsFromText("|||");
  EXPECT_EQ(inv->GetItemDataText(), "|||");
}

}  // namespace
}  // namespace norvo::testing
