#include "items/character_inventory.h"

#include <algorithm>
#include <climits>

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/player_view.h"
#include "core/norvo.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(ItemDataPackage) { record.fields<&Self::item, &Self::Num>(); }

NORVO_NETWORK_COMPONENT(CharacterInventory, NetworkBehaviour) {
  type.fields<&Self::DefaultHand, &Self::Pointer>();
  type.syncVar<&Self::StickerTextData, &Self::OnInventoryChanged>();
  type.fields<&Self::Toggle, &Self::StarterItems>();
  type.syncVars<&Self::UpdateCount>();
  type.fields<&Self::Limited, &Self::LimitedSlot, &Self::EquipStarter>();
  type.commands<&Self::CmdAddItemSync, &Self::CmdRemoveItemSync, &Self::CmdDropitem, &Self::CmdPutCollector,
                &Self::CmdUpdateOtherInventory, &Self::CmdPickupAnswer, &Self::CmdBuyItem, &Self::CmdCraftItem,
                &Self::CmdApplyFuel>()
      .targetRpcs<&Self::TargetStickersRefused, &Self::TargetTradeDone, &Self::TargetCraftDone>();
  type.methods<&Self::PickupItemCallback, &Self::OnViewChanged>();
}

ItemEquipment* CharacterInventory::EquipOf(const Stack& stack) {
  return stack && stack->Item ? stack->Item->ItemEquip.get() : nullptr;
}

ItemManager* CharacterInventory::catalogue() const { return Norvo::Of(world()).itemManager.get(); }

// Wraps rather than overflows: only a change of the value is ever read.
void CharacterInventory::Raise() { UpdateCount = static_cast<int>(static_cast<unsigned>(UpdateCount) + 1u); }

// With a character, either IsMine or authority is enough; without one, authority alone decides.
bool CharacterInventory::IsOwner() const {
  if (const CharacterSystem* c = character.get()) return c->IsMine || hasAuthority();
  return hasAuthority();
}

Vec3 CharacterInventory::Position() const {
  const CharacterSystem* c = character.get();
  return c ? c->ServerPosition() : transform().position();
}

// ---- Lifecycle.

void CharacterInventory::Awake() {
  character = Ref<CharacterSystem>(GetComponent<CharacterSystem>());
  itemStickers.clear();
  for (ItemSticker* sticker : object().GetComponentsInChildren<ItemSticker>(true)) {
    sticker->ItemIndex = -1;
    // Index is the sticker's position in itemStickers. Stacks store that number as EquipIndex and
    // GetStickerByItemCollector uses it as a subscript, so the list must not be reordered while
    // anything is worn.
    sticker->Index = static_cast<int>(itemStickers.size());
    itemStickers.emplace_back(sticker);
    // If several stickers have this type, the last one found becomes the anchor for the hand view.
    if (sticker->equipType == EquipType::FPSItemView) FPSObject = Ref<ItemSticker>(sticker);
  }
}

// Only the owner's copy is filled at start; every other copy waits for the first sticker text,
// which a joining machine finds in the state it is sent.
void CharacterInventory::Start() {
  if (const PlayerView* view = GetComponent<PlayerView>())
    if (const FPSCamera* head = view->FPSCamera.get(); head && head->RayPointer) Pointer = head->RayPointer;
  if (isServer() && EquipStarter) GrantStarterItems();
  if (!IsOwner()) return;
  if (EquipStarter) ApplyStarterItem();
  IsReady = true;
}

void CharacterInventory::LateUpdate() { FreeHandsChecker(); }

// ---- Adding.

int CharacterInventory::capacity() const { return Limited ? LimitedSlot : ItemStacks::kUnlimited; }

Stack CharacterInventory::Add(ItemData* item, int num, int numtag, int shortcut, bool capacityChecked) {
  Raise();
  ItemManager* items = catalogue();
  if (!items || !item || num < 1) return {};
  ItemData* entry = items->CloneItemData(item);
  if (!entry) {
    world().log().Warning("The catalogue has no item " + item->ItemID);
    return {};
  }
  return Items.Add(*entry, items->GetIndexByID(entry->ItemID), num, numtag, shortcut,
                   capacityChecked ? capacity() : ItemStacks::kUnlimited);
}

// A new stack of an item that asks for it is worn: always when it says AutoEquip, and also for
// AutoToggle (which then takes it in hand) when `toggleWears`. It never displaces what is worn or
// held: with every sticker of its kind taken it stays in the bag, and the hand keeps what it
// holds (a second gun walked over goes to the bag, not into the hand).
Stack CharacterInventory::AddEquipping(ItemData* item, int num, int numtag, int shortcut, bool toggleWears) {
  const size_t before = Items.size();
  Stack stack = Add(item, num, numtag, shortcut, true);
  ItemEquipment* equip = EquipOf(stack);
  if (Items.size() <= before || !equip || !(equip->AutoEquip || (toggleWears && equip->AutoToggle))) return stack;
  if (!stack || stack->ItemIndex == -1 || stack->Num < 1) return stack;
  ItemSticker* sticker = freeSticker(equip->itemType);
  if (!sticker) return stack;
  EquipOnSticker(stack, *sticker);
  if (equip->AutoToggle && !FPSEquipment) ToggleUseEquipped(stack);
  return stack;
}

Stack CharacterInventory::AddItemByItemData(ItemData* item, int num, int numtag, int shortcut) {
  return AddEquipping(item, num, numtag, shortcut, false);
}

Stack CharacterInventory::AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut) {
  return Add(item, num, numtag, shortcut, false);
}

Stack CharacterInventory::AddItemByIndex(int index, int num, int numtag) {
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItem(index) : nullptr;
  if (items && !item) world().log().Warning("The catalogue has no item at " + std::to_string(index));
  if (!item) {
    // Add, which raises the count on the other path, is not reached here.
    Raise();
    return {};
  }
  return AddEquipping(item, num, numtag, -1, true);
}

Stack CharacterInventory::AddItemByCollector(const ItemCollector& item) {
  return AddItemByCollector(item, item.Num, item.Shortcut);
}
Stack CharacterInventory::AddItemByCollector(const ItemCollector& item, int num) {
  return AddItemByCollector(item, num, item.Shortcut);
}
Stack CharacterInventory::AddItemByCollector(const ItemCollector& item, int num, int shortcut) {
  // The source collector is only read, so moving units from one inventory to another also needs a
  // removal at the source.
  return AddEquipping(item.Item.get(), num, item.NumTag, shortcut, true);
}

// ---- Testing and counting.

bool CharacterInventory::AddItemTest(ItemData* itemdata, int num) {
  ItemManager* items = catalogue();
  if (!items || !itemdata || num < 1) return false;
  ItemData* entry = items->CloneItemData(itemdata);
  return entry && Items.HasRoomFor(*entry, capacity());
}

bool CharacterInventory::AddItemTest(const ItemCollector& item, int num) { return AddItemTest(item.Item.get(), num); }

int CharacterInventory::GetItemNum(const ItemData* itemdata) const { return catalogue() ? Items.Count(itemdata) : 0; }

int CharacterInventory::GetItemNumByIndex(int index) const {
  Stack stack = GetItemCollectorByItemIndex(index);
  return stack && catalogue() && catalogue()->GetItem(index) ? stack->Num : 0;
}

bool CharacterInventory::CheckItem(const ItemData* itemdata, int num) const {
  return catalogue() && Items.Has(itemdata, num);
}

bool CharacterInventory::CheckItemByIndex(int index, int num) const {
  return catalogue() && Items.HasByItemIndex(index, num);
}

// ---- Removing.

// Taking more than the stack holds takes what is there.
bool CharacterInventory::RemoveFrom(const Stack& stack, int num, bool sayEmpty) {
  if (!ItemStacks::Take(*stack, num)) {
    if (sayEmpty && stack->Item) world().log().Info(stack->Item->ItemName + " Is no more");
    return false;
  }
  if (stack->Num < 1) RemoveStack(stack);
  return true;
}

void CharacterInventory::RemoveStack(const Stack& stack) {
  RemoveEquipItemByCollector(stack);
  Items.Erase(stack);
}

bool CharacterInventory::RemoveItem(const ItemData* itemdata, int num) {
  Raise();
  if (!catalogue() || !itemdata || num < 1) return false;
  const Stack stack = Items.FindItem(itemdata);
  return stack && RemoveFrom(stack, num, true);
}

bool CharacterInventory::RemoveItemByCollector(const Stack& itemcollector, int num) {
  Raise();
  if (!catalogue() || !itemcollector || !itemcollector->Item || num < 1) return false;
  return Items.Contains(itemcollector) && RemoveFrom(itemcollector, num, true);
}

bool CharacterInventory::RemoveItemByIndex(int index, int num) {
  Raise();
  if (!catalogue() || num < 1) return false;
  Stack stack = GetItemCollectorByItemIndex(index);
  return stack && RemoveFrom(stack, num, false);
}

// Here index is a position in Items, whereas RemoveItemByIndex takes the item's ItemIndex.
bool CharacterInventory::RemoveItemByCollectorIndex(int index, int num) {
  Raise();
  if (!catalogue() || num < 1 || index < 0 || static_cast<size_t>(index) >= Items.size()) return false;
  Stack stack = Items[static_cast<size_t>(index)];
  return stack->Item && RemoveFrom(stack, num, true);
}

void CharacterInventory::RemoveAllItem() {
  Raise();
  if (catalogue()) {
    const std::vector<Stack> stacks = Items;
    for (const Stack& stack : stacks) {
      stack->Num = 0;
      RemoveEquipItemByCollector(stack);
    }
  }
  Items.Clear();
}

// ---- Dropping: the units actually removed are the units that reappear.

void CharacterInventory::DropItemByCollector(const Stack& item, int num) {
  Raise();
  if (!item || !item->Item) return;
  const Ref<ItemData> entry = item->Item;
  // Measured before the removal, which lowers Num: dropping 10 from a stack of 4 must ask for 4
  // units, not 10 or 0.
  const int removed = std::min(num, item->Num);
  if (RemoveItemByCollector(item, num))
    if (ItemData* e = entry.get())
      AskDrop(*e, item->NumTag, removed, Position() + Vec3{-2, 0, -2}, e->transform().rotation());
}

void CharacterInventory::DropItem(const ItemData* itemdata, int num, int numtag) {
  Raise();
  if (!itemdata) return;
  const Stack stack = Items.FindItem(itemdata);
  const int removed = stack ? std::min(num, stack->Num) : 0;
  if (RemoveItem(itemdata, num)) AskDrop(*itemdata, numtag, removed, Position(), itemdata->transform().rotation());
}

// The item travels as its ItemID, with the tag, number and place as plain values.
void CharacterInventory::AskDrop(const ItemData& item, int numtag, int num, Vec3 position, Quat rotation) {
  Command<&CharacterInventory::CmdDropitem>(item.ItemID, numtag, num, position, rotation);
}

bool CharacterInventory::DropItemBySticker(const ItemSticker* sticker) {
  if (!sticker) return false;
  for (const Stack& stack : Items)
    if (stack->Item && stack->EquipIndex == sticker->Index) {
      // A handle of its own keeps the stack valid after its element has been erased from Items.
      // The whole stack is dropped, not a single unit.
      Stack dropped = stack;
      DropItemByCollector(dropped, dropped->Num);
      return true;
    }
  return false;
}

// Makes room for an incoming item by dropping at most one unique stack of the same equip type. An
// unworn one goes first, even if a sticker is free. Otherwise the worn ones are counted, and one
// is dropped only when they fill the stickers of that type: with 2 stickers, one worn stack stays,
// while of two worn stacks the second goes.
bool CharacterInventory::DropItemBySameEquipType(const ItemData* itemdata) {
  const ItemEquipment* incoming = itemdata ? itemdata->ItemEquip.get() : nullptr;
  if (!incoming) return false;
  const EquipType kind = incoming->itemType;
  const int stickers = static_cast<int>(std::count_if(itemStickers.begin(), itemStickers.end(), [&](const auto& s) {
    return s && s->equipType == kind;
  }));
  auto uniqueOfKind = [&](const Stack& s) {
    const ItemEquipment* equip = EquipOf(s);
    return equip && s->Item->UniqueItem && equip->itemType == kind;
  };
  // Takes the stack by value because the loops pass references into Items, which the drop changes.
  auto drop = [&](Stack stack, const std::string& line) {
    const std::string name = stack->Item->ItemName;
    DropItemByCollector(stack, stack->Num);
    world().log().Info(line + name);
    return true;
  };
  for (const Stack& stack : Items)
    if (uniqueOfKind(stack) && stack->EquipIndex == -1) return drop(stack, "Drop from inventory");
  int count = 0;
  for (const Stack& stack : Items)
    if (uniqueOfKind(stack) && ++count >= stickers && stack->EquipIndex != -1) return drop(stack, "Drop from slot");
  return false;
}

// ---- Receiving a pick-up (the owner's side of the pick-up target call).

Stack CharacterInventory::ReceiveItem(const std::string& itemid, int numtag, int num) {
  // Checks for room first and only then drops what is in the way, so an item that fails the test
  // costs the holder nothing.
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  Stack stack;
  if (!item) {
    world().log().Warning("The catalogue has no item " + itemid);
  } else if (AddItemTest(item, num)) {
    if (ItemSticker* target = stickerTarget.get()) {
      // What is worn on the chosen sticker goes first; only when nothing was there is a unique
      // stack of the same type dropped instead.
      if (!DropItemBySticker(target)) DropItemBySameEquipType(item);
      stack = AddItemByItemData(item, num, numtag, target->Index);
      if (stack) {
        EquipItemToStickerByCollector(stack, target);
        OnViewChanged();
      }
      // The target serves one accepted pick-up; left set, it would draw the next item to the same
      // sticker.
      stickerTarget = nullptr;
    } else {
      DropItemBySameEquipType(item);
      stack = AddItemByItemData(item, num, numtag, -1);
    }
  }
  // Sent on every path, also for an unknown item or a full inventory; the flag is true only when a
  // stack came out of the addition.
  Command<&CharacterInventory::CmdPickupAnswer>(stack != nullptr);
  return stack;
}

// ---- Arranging stacks and quick slots.

// The two stacks change places, each keeping its markers: what is worn or held, and the held
// gun's cartridges, go with their item.
void CharacterInventory::SwarpCollector(const Stack& item1, const Stack& item2) {
  if (Items.Swap(item1, item2)) Raise();
}

void CharacterInventory::CopyCollector(ItemCollector& item, const ItemCollector& source) {
  ItemStacks::CopyCollector(item, source);
}

void CharacterInventory::PutCollector(const ItemCollector& item, int invindex) {
  if (const ItemData* entry = item.Item.get()) putCollector(entry->ItemID, invindex, item.Num, item.NumTag);
  Raise();
}

// The stack there is taken off and out of hand first, so nothing shows an item it no longer holds.
void CharacterInventory::putCollector(const std::string& itemid, int invid, int num, int numtag) {
  if (invid < 0 || static_cast<size_t>(invid) >= Items.size() || num < 1) return;
  ItemManager* items = catalogue();
  ItemData* entry = items ? items->GetItemDataByID(itemid) : nullptr;
  if (!entry) {
    world().log().Warning("The catalogue has no item " + itemid);
    return;
  }
  Stack stack = Items[static_cast<size_t>(invid)];
  UnEquipItem(stack);
  // UnEquipItem does nothing for a stack that is on no sticker, yet such a stack may still be in
  // hand; the hand model and the view are therefore cleared here as well.
  if (stack->InUse) {
    RemovePrimaryEquip(stack);
    if (ItemSticker* anchor = FPSObject.get(); anchor && anchor->itemCollector == stack) RemoveEquippedItem(anchor);
    stack->InUse = false;
  }
  // The same stack object is refilled, so every handle to it sees the new item. This must follow
  // the clearing above, which finds the old models through the old EquipIndex and InUse.
  stack->Item = Ref<ItemData>(entry);
  stack->ItemIndex = entry->ItemIndex;
  stack->Num = num;
  stack->NumTag = numtag;
  stack->Shortcut = -1;
  stack->EquipIndex = -1;
  Raise();
}

void CharacterInventory::SwarpShortcut(const Stack& item1, const Stack& item2) {
  ItemStacks::SwapShortcuts(item1, item2);
  Raise();
}

void CharacterInventory::CopyShortcut(ItemCollector& item, const ItemCollector& source) {
  ItemStacks::CopyShortcut(item, source);
}

void CharacterInventory::DeleteShortcut(const Stack& itemCollector, int shortcut) {
  if (catalogue()) Items.GiveShortcut(itemCollector, shortcut);
}

// ---- Look-ups.

Stack CharacterInventory::GetItemCollectorByItemIndex(int index) const { return Items.ByItemIndex(index); }
Stack CharacterInventory::GetItemCollectorByShortCutIndex(int index) const { return Items.ByShortcut(index); }
Stack CharacterInventory::GetItemCollectorByEquipIndex(int index) const { return Items.ByEquipIndex(index); }

ItemSticker* CharacterInventory::GetStickerByItemCollector(const Stack& collector) const {
  // An EquipIndex of -1, or one past the end of the list, gives null and not an invalid subscript.
  if (!collector || collector->EquipIndex < 0 || static_cast<size_t>(collector->EquipIndex) >= itemStickers.size())
    return nullptr;
  return itemStickers[static_cast<size_t>(collector->EquipIndex)].get();
}

ItemSticker* CharacterInventory::GetItemSticker(EquipType type, const std::string& tag) const {
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* s = ref.get(); s && s->equipType == type && s->Tag == tag) return s;
  return nullptr;
}

Stack CharacterInventory::GetLatestItemCollector() const { return Items.Latest(); }

// A pick-up retags itself "Pickup" when it starts: the lying items are found under both tags.
std::vector<Stack> CharacterInventory::GetAllItemAround(float radius) const {
  std::vector<Stack> around;
  const Vec3 at = Position();
  std::vector<SceneObject*> lying = world().FindObjectsWithTag("Item");
  for (SceneObject* found : world().FindObjectsWithTag("Pickup")) lying.push_back(found);
  for (SceneObject* found : lying) {
    ItemData* item = found->GetComponent<ItemData>();
    if (!item || Distance(found->transform().position(), at) > radius) continue;
    auto stack = std::make_shared<ItemCollector>();
    stack->Item = Ref<ItemData>(item);
    stack->ItemIndex = item->ItemIndex;
    stack->Num = item->Quantity;
    stack->NumTag = item->NumTag;
    around.push_back(stack);
  }
  return around;
}

// ---- Starter items: quick slots 0, 1, 2, … in order, and the first weapon in hand.

void CharacterInventory::GrantStarterItems() {
  account_->Clear();
  for (const ItemDataPackage& starter : StarterItems)
    if (const ItemData* item = starter.item.get()) GrantItem(*account_, *item, starter.Num, -1);
}

void CharacterInventory::SetupStarterItem() {
  if (isServer()) GrantStarterItems();
  RemoveAllItem();
  int slot = 0;
  for (const ItemDataPackage& starter : StarterItems)
    if (ItemData* item = starter.item.get()) AddItemByItemData(item, starter.Num, -1, slot++);
  const std::vector<Stack> stacks = Items;
  for (const Stack& stack : stacks) {
    ItemEquipment* equip = EquipOf(stack);
    if (!equip) continue;
    const EquipType kind = equip->itemType;
    if (kind != EquipType::PrimaryGun && kind != EquipType::SecondaryGun && kind != EquipType::MeleeWeapon) continue;
    if (equip->AutoEquip || equip->AutoToggle) {
      EquipItemByCollector(stack);
      ToggleUseEquipped(stack);
    }
    break;
  }
}

void CharacterInventory::ApplyStarterItem() {
  Raise();
  IsReady = true;
  SetupStarterItem();
  IsReady = true;
  // Sent last, so that the text describes the stacks after they have been added, worn and taken in
  // hand.
  Command<&CharacterInventory::CmdUpdateOtherInventory>(GenStickerTextData(), UpdateCount);
}

}  // namespace norvo
