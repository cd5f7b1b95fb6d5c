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
                &Self::CmdUpdateOtherInventory, &Self::CmdPickupAnswer>()
      .targetRpcs<&Self::TargetStickersRefused>();
  type.methods<&Self::PickupItemCallback, &Self::OnViewChanged>();
}

namespace {
bool IsItem(const Stack& stack, const ItemData* item) {
  return stack && item && stack->Item && stack->Item->ItemID == item->ItemID;
}
ItemEquipment* EquipOf(const Stack& stack) {
  return stack && stack->Item ? stack->Item->ItemEquip.get() : nullptr;
}
template <class View>
void DestroyChildrenWith(ItemSticker& sticker) {
  const std::vector<Transform*> children = sticker.transform().children();
  for (Transform* child : children)
    if (child->object().GetComponent<View>()) DestroyDetached(child->object());
}
}  // namespace

ItemManager* CharacterInventory::catalogue() const { return Norvo::Of(world()).itemManager.get(); }

// Wraps rather than overflows: only a change of the value is ever read.
void CharacterInventory::Raise() { UpdateCount = static_cast<int>(static_cast<unsigned>(UpdateCount) + 1u); }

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
    sticker->Index = static_cast<int>(itemStickers.size());
    itemStickers.emplace_back(sticker);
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

Stack CharacterInventory::Add(ItemData* item, int num, int numtag, int shortcut, bool capacityChecked) {
  Raise();
  ItemManager* items = catalogue();
  if (!items || !item || num < 1) return {};
  ItemData* entry = items->CloneItemData(item);
  if (!entry) {
    world().log().Warning("The catalogue has no item " + item->ItemID);
    return {};
  }
  if (entry->Stack)
    for (const Stack& stack : Items)
      if (IsItem(stack, entry)) {
        stack->Num = stack->Num > INT_MAX - num ? INT_MAX : stack->Num + num;
        return stack;
      }
  if (capacityChecked && Limited && StacksWithItem() >= LimitedSlot) return {};
  auto stack = std::make_shared<ItemCollector>();
  stack->Item = Ref<ItemData>(entry);
  stack->ItemIndex = items->GetIndexByID(entry->ItemID);
  stack->Num = entry->Stack ? num : 1;
  stack->NumTag = numtag;
  stack->Shortcut = shortcut;
  stack->EquipIndex = -1;
  stack->InventoryIndex = static_cast<int>(Items.size());
  Items.push_back(stack);
  return stack;
}

// A new stack of an item that asks for it is worn: always when it says AutoEquip, and also for
// AutoToggle (which then takes it in hand) when `toggleWears`.
Stack CharacterInventory::AddEquipping(ItemData* item, int num, int numtag, int shortcut, bool toggleWears) {
  const size_t before = Items.size();
  Stack stack = Add(item, num, numtag, shortcut, true);
  ItemEquipment* equip = EquipOf(stack);
  if (Items.size() > before && equip && (equip->AutoEquip || (toggleWears && equip->AutoToggle)))
    EquipItemByCollector(stack);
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
  return AddEquipping(item.Item.get(), num, item.NumTag, shortcut, true);
}

int CharacterInventory::StacksWithItem() const {
  return static_cast<int>(std::count_if(Items.begin(), Items.end(), [](const Stack& s) { return s && s->Item; }));
}

// ---- Testing and counting.

bool CharacterInventory::AddItemTest(ItemData* itemdata, int num) {
  ItemManager* items = catalogue();
  if (!items || !itemdata || num < 1) return false;
  ItemData* entry = items->CloneItemData(itemdata);
  if (!entry) return false;
  if (entry->Stack)
    for (const Stack& stack : Items)
      if (IsItem(stack, entry)) return true;
  return !(Limited && StacksWithItem() >= LimitedSlot);
}

bool CharacterInventory::AddItemTest(const ItemCollector& item, int num) { return AddItemTest(item.Item.get(), num); }

int CharacterInventory::GetItemNum(const ItemData* itemdata) const {
  if (!catalogue()) return 0;
  for (const Stack& stack : Items)
    if (IsItem(stack, itemdata)) return stack->Num;
  return 0;
}

int CharacterInventory::GetItemNumByIndex(int index) const {
  Stack stack = GetItemCollectorByItemIndex(index);
  return stack && catalogue() && catalogue()->GetItem(index) ? stack->Num : 0;
}

bool CharacterInventory::CheckItem(const ItemData* itemdata, int num) const {
  if (num < 1 || !catalogue()) return false;
  return std::any_of(Items.begin(), Items.end(), [&](const Stack& s) { return IsItem(s, itemdata) && s->Num >= num; });
}

bool CharacterInventory::CheckItemByIndex(int index, int num) const {
  if (num < 1 || !catalogue()) return false;
  return std::any_of(Items.begin(), Items.end(),
                     [&](const Stack& s) { return s && s->Item && s->ItemIndex == index && s->Num >= num; });
}

// ---- Removing.

// Taking more than the stack holds takes what is there.
bool CharacterInventory::RemoveFrom(const Stack& stack, int num, bool sayEmpty) {
  if (stack->Num < 1) {
    if (sayEmpty && stack->Item) world().log().Info(stack->Item->ItemName + " Is no more");
    return false;
  }
  stack->Num = num > stack->Num ? 0 : stack->Num - num;
  if (stack->Num < 1) RemoveStack(stack);
  return true;
}

void CharacterInventory::RemoveStack(const Stack& stack) {
  RemoveEquipItemByCollector(stack);
  std::erase(Items, stack);
}

bool CharacterInventory::RemoveItem(const ItemData* itemdata, int num) {
  Raise();
  if (!catalogue() || !itemdata || num < 1) return false;
  for (const Stack& stack : Items)
    if (IsItem(stack, itemdata)) return RemoveFrom(Stack(stack), num, true);
  return false;
}

bool CharacterInventory::RemoveItemByCollector(const Stack& itemcollector, int num) {
  Raise();
  if (!catalogue() || !itemcollector || !itemcollector->Item || num < 1) return false;
  if (std::find(Items.begin(), Items.end(), itemcollector) == Items.end()) return false;
  return RemoveFrom(itemcollector, num, true);
}

bool CharacterInventory::RemoveItemByIndex(int index, int num) {
  Raise();
  if (!catalogue() || num < 1) return false;
  Stack stack = GetItemCollectorByItemIndex(index);
  return stack && RemoveFrom(stack, num, false);
}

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
  Items.clear();
}

// ---- Dropping: the units actually removed are the units that reappear.

void CharacterInventory::DropItemByCollector(const Stack& item, int num) {
  Raise();
  if (!item || !item->Item) return;
  const Ref<ItemData> entry = item->Item;
  const int removed = std::min(num, item->Num);
  if (RemoveItemByCollector(item, num))
    if (ItemData* e = entry.get())
      AskDrop(*e, item->NumTag, removed, Position() + Vec3{-2, 0, -2}, e->transform().rotation());
}

void CharacterInventory::DropItem(const ItemData* itemdata, int num, int numtag) {
  Raise();
  if (!itemdata) return;
  int removed = 0;
  for (const Stack& stack : Items)
    if (IsItem(stack, itemdata)) {
      removed = std::min(num, stack->Num);
      break;
    }
  if (RemoveItem(itemdata, num)) AskDrop(*itemdata, numtag, removed, Position(), itemdata->transform().rotation());
}

void CharacterInventory::AskDrop(const ItemData& item, int numtag, int num, Vec3 position, Quat rotation) {
  Command<&CharacterInventory::CmdDropitem>(item.ItemID, numtag, num, position, rotation);
}

bool CharacterInventory::DropItemBySticker(const ItemSticker* sticker) {
  if (!sticker) return false;
  for (const Stack& stack : Items)
    if (stack->Item && stack->EquipIndex == sticker->Index) {
      Stack dropped = stack;
      DropItemByCollector(dropped, dropped->Num);
      return true;
    }
  return false;
}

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
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  Stack stack;
  if (!item) {
    world().log().Warning("The catalogue has no item " + itemid);
  } else if (AddItemTest(item, num)) {
    if (ItemSticker* target = stickerTarget.get()) {
      if (!DropItemBySticker(target)) DropItemBySameEquipType(item);
      stack = AddItemByItemData(item, num, numtag, target->Index);
      if (stack) {
        EquipItemToStickerByCollector(stack, target);
        OnViewChanged();
      }
      stickerTarget = nullptr;
    } else {
      DropItemBySameEquipType(item);
      stack = AddItemByItemData(item, num, numtag, -1);
    }
  }
  Command<&CharacterInventory::CmdPickupAnswer>(stack != nullptr);
  return stack;
}

// ---- Wearing.

void CharacterInventory::EquipOnSticker(const Stack& stack, ItemSticker& sticker) {
  Raise();
  clearEquippedIndex(sticker.Index);
  stack->EquipIndex = sticker.Index;
  AttachSticker(&sticker, EquipOf(stack));
  sticker.ItemIndex = stack->ItemIndex;
  sticker.itemCollector = stack;
}

void CharacterInventory::EquipItem(const Stack& itemCollector) {
  ItemEquipment* equip = EquipOf(itemCollector);
  if (!equip) return;
  ItemSticker* chosen = nullptr;
  ItemSticker* last = nullptr;
  for (const Ref<ItemSticker>& ref : itemStickers) {
    ItemSticker* sticker = ref.get();
    if (!sticker || sticker->equipType != equip->itemType) continue;
    if (!chosen && sticker->IsEmpty()) chosen = sticker;
    last = sticker;
  }
  if (!chosen) chosen = last;
  if (!chosen) return;
  EquipOnSticker(itemCollector, *chosen);
  if (equip->AutoToggle) ToggleUseEquipped(itemCollector);
}

bool CharacterInventory::EquipItem(const Stack& itemCollector, const std::string& tag) {
  ItemEquipment* equip = EquipOf(itemCollector);
  if (!equip) return false;
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* sticker = ref.get(); sticker && sticker->Tag == tag && sticker->equipType == equip->itemType) {
      EquipOnSticker(itemCollector, *sticker);
      return true;
    }
  return false;
}

bool CharacterInventory::EquipItemToStickerByCollector(const Stack& itemCollector, ItemSticker* sticker) {
  ItemEquipment* equip = EquipOf(itemCollector);
  if (!equip || !sticker || sticker->equipType != equip->itemType) return false;
  EquipOnSticker(itemCollector, *sticker);
  return true;
}

bool CharacterInventory::EquipItemToStickerByCollector(const Stack& itemCollector, const std::string& Tag) {
  if (!itemCollector || itemCollector->ItemIndex == -1 || itemCollector->Num < 1) return false;
  return EquipItem(itemCollector, Tag);
}

void CharacterInventory::EquipItemByCollector(const Stack& itemCollector) {
  if (itemCollector && itemCollector->ItemIndex != -1 && itemCollector->Num >= 1) EquipItem(itemCollector);
}

void CharacterInventory::EquipItemByItemIndex(int index) { EquipItemByCollector(GetItemCollectorByItemIndex(index)); }

void CharacterInventory::AutoEquiping(const ItemData* itemdata) {
  const std::vector<Stack> stacks = Items;
  for (const Stack& stack : stacks)
    if (ItemEquipment* equip = EquipOf(stack); equip && equip->AutoEquip && IsItem(stack, itemdata))
      EquipItemByCollector(stack);
}

void CharacterInventory::AttachSticker(ItemSticker* sticker, ItemEquipment* equip) {
  if (!sticker || !equip) return;
  RemoveSticker(sticker);
  Transform& at = sticker->transform();
  const Quat turned = Quat::Euler(at.eulerAngles() + sticker->RotationOffset);
  SceneObject* copy = world().Instantiate(equip->object(), at.position(), turned, &sticker->object());
  if (sticker->equipType == EquipType::PrimaryUse) TDEquipment = Ref<ItemEquipment>(copy->GetComponent<ItemEquipment>());
  sticker->object().SendMessage("OnAttached", {std::any(copy->ref())});
  object().SendMessage("OnEquipChanged", {std::any(equip->UsingType)});
  Raise();
}

// ---- Taking off.

void CharacterInventory::DestroyChildren(ItemSticker& sticker, bool inHandViews) {
  if (inHandViews)
    DestroyChildrenWith<FPSItemEquipment>(sticker);
  else
    DestroyChildrenWith<ItemEquipment>(sticker);
}

void CharacterInventory::UnEquipItem(const Stack& itemCollector) {
  if (itemCollector) RemoveEquipItemByCollector(itemCollector);
}

void CharacterInventory::RemoveEquipItemByCollector(const Stack& itemCollector) {
  ItemSticker* sticker = GetStickerByItemCollector(itemCollector);
  if (!sticker) return;
  RemovePrimaryEquip(itemCollector);
  UnEquippedItem(sticker);
  clearEquippedIndex(sticker->Index);
  Raise();
}

void CharacterInventory::RemovePrimaryEquip(const Stack& itemCollector) {
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* s = ref.get(); s && s->equipType == EquipType::PrimaryUse && s->itemCollector == itemCollector) {
      s->ItemIndex = -1;
      DestroyChildren(*s, false);
    }
}

void CharacterInventory::UnEquippedItem(ItemSticker* sticker) {
  Raise();
  if (!sticker) return;
  if (ItemSticker* anchor = FPSObject.get();
      anchor && anchor->itemCollector && anchor->itemCollector->EquipIndex == sticker->Index)
    DestroyChildren(*anchor, true);
  DestroyChildren(*sticker, false);
  sticker->ItemIndex = -1;
}

void CharacterInventory::RemoveEquippedItem(ItemSticker* sticker) {
  Raise();
  if (!sticker) return;
  sticker->ItemIndex = -1;
  DestroyChildren(*sticker, false);
  if (ItemSticker* anchor = FPSObject.get()) DestroyChildren(*anchor, true);
}

void CharacterInventory::RemoveSticker(ItemSticker* sticker) {
  Raise();
  if (!sticker) return;
  sticker->ItemIndex = -1;
  DestroyChildren(*sticker, false);
}

void CharacterInventory::clearEquippedIndex(int slot) {
  for (const Stack& stack : Items)
    if (stack->EquipIndex == slot) stack->EquipIndex = -1;
}

void CharacterInventory::clearUsedEquipped() {
  for (const Stack& stack : Items) stack->InUse = false;
}

// A stack moved to the other sticker leaves its old one; one that cannot follow is taken off,
// so that a sticker shows one stack and a stack is on one sticker.
void CharacterInventory::SwapEquppedSticker(ItemSticker* sticker1, ItemSticker* sticker2) {
  if (!sticker1 || !sticker2 || sticker1 == sticker2) return;
  Stack c1 = GetItemCollectorByEquipIndex(sticker1->Index);
  Stack c2 = GetItemCollectorByEquipIndex(sticker2->Index);
  ItemEquipment* e1 = EquipOf(c1);
  ItemEquipment* e2 = EquipOf(c2);
  const bool move1 = e1 && e1->itemType == sticker2->equipType;
  const bool move2 = e2 && e2->itemType == sticker1->equipType;
  auto show = [&](ItemSticker* sticker, const Stack& stack, ItemEquipment* equip) {
    stack->EquipIndex = sticker->Index;
    AttachSticker(sticker, equip);
    sticker->itemCollector = stack;
    sticker->ItemIndex = stack->ItemIndex;
  };
  auto empty = [&](ItemSticker* sticker, const Stack& left) {
    if (left) left->EquipIndex = -1;
    RemoveSticker(sticker);
    sticker->itemCollector = nullptr;
  };
  if (move1) show(sticker2, c1, e1);
  if (move2) show(sticker1, c2, e2);
  if (move1 && !move2) empty(sticker1, c2);
  if (move2 && !move1) empty(sticker2, c1);
  RemoveEquippedItem(FPSObject.get());
  ToggleInUseEquipped();
}

// ---- Holding in hand.

void CharacterInventory::ToggleUseEquipped(const Stack& collector) {
  if (!collector || !collector->Item) return;
  FPSItemEquipment* held = collector->Item->ItemFPS.get();
  if (!held) return;
  EquipPrimaryItem(collector);
  AttachFPSItemViewAndCollector(held, collector);
  Raise();
}

void CharacterInventory::EquipPrimaryItem(const Stack& collector) {
  ItemEquipment* equip = EquipOf(collector);
  if (!equip) return;
  ItemSticker* hand = nullptr;
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* s = ref.get(); s && s->equipType == EquipType::PrimaryUse) {
      hand = s;
      break;
    }
  if (!hand) return;
  if (collector->Item->SavePreviousUse) previousPrimaryItem = collector;
  Raise();
  clearUsedEquipped();
  collector->InUse = true;
  AttachSticker(hand, equip);
  hand->ItemIndex = collector->ItemIndex;
  hand->itemCollector = collector;
  UpdatePrimaryInUse();
}

void CharacterInventory::UpdatePrimaryInUse() {
  for (const Ref<ItemSticker>& ref : itemStickers) {
    ItemSticker* s = ref.get();
    if (!s || s->equipType == EquipType::PrimaryUse || s->equipType == EquipType::FPSItemView) continue;
    if (s->itemCollector && !s->IsEmpty()) s->Visible(!s->itemCollector->InUse);
  }
}

void CharacterInventory::EquipPreviousPrimary() {
  if (previousPrimaryItem && std::find(Items.begin(), Items.end(), previousPrimaryItem) != Items.end())
    ToggleUseEquipped(previousPrimaryItem);
}

void CharacterInventory::ToggleInUseEquipped() {
  const std::vector<Stack> stacks = Items;
  for (const Stack& stack : stacks)
    if (stack->InUse) ToggleUseEquipped(stack);
}

void CharacterInventory::OnViewChanged() {
  RemoveEquippedItem(FPSObject.get());
  ToggleInUseEquipped();
}

void CharacterInventory::AttachFPSItemView(FPSItemEquipment* item) {
  ItemSticker* anchor = FPSObject.get();
  if (!item || !anchor) return;
  Raise();
  const Quat turned = Quat::Euler(anchor->transform().eulerAngles() + anchor->RotationOffset);
  RemoveEquippedItem(anchor);
  SceneObject* copy = world().Instantiate(item->object(), anchor->transform().position(), turned, &anchor->object());
  FPSEquipment = Ref<FPSItemEquipment>(copy->GetComponent<FPSItemEquipment>());
  anchor->object().SendMessage("OnAttached", {std::any(copy->ref())});
}

void CharacterInventory::AttachFPSItemViewAndCollector(FPSItemEquipment* item, const Stack& itemcollector) {
  Raise();
  ItemSticker* anchor = FPSObject.get();
  if (!item || !anchor) return;
  AttachFPSItemView(item);
  collectorAttachedTemp = itemcollector;
  anchor->itemCollector = itemcollector;
  SaveDataToItemCollector(dynamic_cast<FPSWeaponEquipment*>(FPSEquipment.get()), itemcollector);
}

void CharacterInventory::SaveDataToItemCollector(FPSWeaponEquipment* gun, const Stack& item) {
  if (gun) gun->SetCollectorSlot(item);
}

int CharacterInventory::HeldItemIndex() const {
  if (const FPSItemEquipment* held = FPSEquipment.get(); held && held->ItemIndex >= 0) return held->ItemIndex;
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (const ItemSticker* s = ref.get(); s && s->equipType == EquipType::PrimaryUse) return s->ItemIndex;
  return -1;
}

bool CharacterInventory::IsFreeHanded() const {
  const ItemSticker* anchor = FPSObject.get();
  return anchor && anchor->IsEmpty();
}

void CharacterInventory::MeleeMode() { AttachFPSItemView(DefaultHand.get()); }

void CharacterInventory::FreeHandsChecker() {
  if (IsFreeHanded() && DefaultHand) MeleeMode();
}

void CharacterInventory::IsPrimaryCollectorStillExist() {
  if (std::any_of(Items.begin(), Items.end(), [](const Stack& s) { return s->InUse && s->Num > 0; })) return;
  Raise();
  if (ItemSticker* anchor = FPSObject.get()) {
    anchor->ItemIndex = -1;
    DestroyChildren(*anchor, false);
    DestroyChildren(*anchor, true);
  }
}

int CharacterInventory::GetCollectorFPSindex() const {
  auto it = std::find(Items.begin(), Items.end(), collectorAttachedTemp);
  return collectorAttachedTemp && it != Items.end() ? static_cast<int>(it - Items.begin()) : 0;
}

void CharacterInventory::EquipmentOnAction(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (ItemEquipment* held = TDEquipment.get()) held->Action(direction, num, spread, seed);
}

// ---- Arranging stacks and quick slots.

// The two stacks change places, each keeping its markers: what is worn or held, and the held
// gun's cartridges, go with their item.
void CharacterInventory::SwarpCollector(const Stack& item1, const Stack& item2) {
  auto a = std::find(Items.begin(), Items.end(), item1);
  auto b = std::find(Items.begin(), Items.end(), item2);
  if (!item1 || !item2 || a == Items.end() || b == Items.end()) return;
  std::iter_swap(a, b);
  for (size_t i = 0; i < Items.size(); ++i) Items[i]->InventoryIndex = static_cast<int>(i);
  Raise();
}

void CharacterInventory::CopyCollector(ItemCollector& item, const ItemCollector& source) {
  item.Active = source.Active;
  item.ItemIndex = source.ItemIndex;
  item.Item = source.Item;
  item.Num = source.Num;
  item.NumTag = source.NumTag;
  item.Shortcut = source.Shortcut;
  item.EquipIndex = source.EquipIndex;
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
  if (stack->InUse) {
    RemovePrimaryEquip(stack);
    if (ItemSticker* anchor = FPSObject.get(); anchor && anchor->itemCollector == stack) RemoveEquippedItem(anchor);
    stack->InUse = false;
  }
  stack->Item = Ref<ItemData>(entry);
  stack->ItemIndex = entry->ItemIndex;
  stack->Num = num;
  stack->NumTag = numtag;
  stack->Shortcut = -1;
  stack->EquipIndex = -1;
  Raise();
}

void CharacterInventory::SwarpShortcut(const Stack& item1, const Stack& item2) {
  const int first = item1 ? item1->Shortcut : -1;
  const int second = item2 ? item2->Shortcut : -1;
  if (item1) item1->Shortcut = second;
  if (item2) item2->Shortcut = first;
  Raise();
}

void CharacterInventory::CopyShortcut(ItemCollector& item, const ItemCollector& source) { item.Shortcut = source.Shortcut; }

void CharacterInventory::DeleteShortcut(const Stack& itemCollector, int shortcut) {
  if (!catalogue() || !itemCollector) return;
  for (const Stack& stack : Items)
    if (stack != itemCollector && stack->Shortcut == shortcut) stack->Shortcut = -1;
  itemCollector->Shortcut = shortcut;
}

// ---- Look-ups.

Stack CharacterInventory::GetItemCollectorByItemIndex(int index) const {
  for (const Stack& stack : Items)
    if (stack->Item && stack->ItemIndex == index) return stack;
  return {};
}

Stack CharacterInventory::GetItemCollectorByShortCutIndex(int index) const {
  for (const Stack& stack : Items)
    if (stack->Shortcut == index) return stack;
  return {};
}

Stack CharacterInventory::GetItemCollectorByEquipIndex(int index) const {
  for (const Stack& stack : Items)
    if (stack->EquipIndex == index) return stack;
  return {};
}

ItemSticker* CharacterInventory::GetStickerByItemCollector(const Stack& collector) const {
  if (!collector || collector->EquipIndex < 0 || static_cast<size_t>(collector->EquipIndex) >= itemStickers.size())
    return nullptr;
  return itemStickers[static_cast<size_t>(collector->EquipIndex)].get();
}

ItemSticker* CharacterInventory::GetItemSticker(EquipType type, const std::string& tag) const {
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* s = ref.get(); s && s->equipType == type && s->Tag == tag) return s;
  return nullptr;
}

Stack CharacterInventory::GetLatestItemCollector() const { return Items.empty() ? Stack{} : Items.back(); }

std::vector<Stack> CharacterInventory::GetAllItemAround(float radius) const {
  std::vector<Stack> around;
  const Vec3 at = Position();
  for (SceneObject* found : world().FindObjectsWithTag("Item")) {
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
  Command<&CharacterInventory::CmdUpdateOtherInventory>(GenStickerTextData(), UpdateCount);
}

}  // namespace norvo
