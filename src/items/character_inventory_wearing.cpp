// Wearing and holding in hand: what the inventory shows on its stickers and in the hand, which
// needs the character's body in a world (the stack rules themselves need none).
#include <algorithm>

#include "items/character_inventory.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_data.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
template <class View>
void DestroyChildrenWith(ItemSticker& sticker) {
  const std::vector<Transform*> children = sticker.transform().children();
  for (Transform* child : children)
    if (child->object().GetComponent<View>()) DestroyDetached(child->object());
}
}  // namespace

// ---- Wearing.

void CharacterInventory::EquipOnSticker(const Stack& stack, ItemSticker& sticker) {
  Raise();
  Items.ClearEquipIndex(sticker.Index);
  stack->EquipIndex = sticker.Index;
  AttachSticker(&sticker, EquipOf(stack));
  sticker.ItemIndex = stack->ItemIndex;
  sticker.itemCollector = stack;
}

ItemSticker* CharacterInventory::freeSticker(EquipType kind) const {
  for (const Ref<ItemSticker>& ref : itemStickers)
    if (ItemSticker* sticker = ref.get(); sticker && sticker->equipType == kind && sticker->IsEmpty()) return sticker;
  return nullptr;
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
    if (ItemEquipment* equip = EquipOf(stack); equip && equip->AutoEquip && ItemStacks::IsItem(stack, itemdata))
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
  Items.ClearEquipIndex(sticker->Index);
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
  Items.ClearInUse();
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
  if (Items.Contains(previousPrimaryItem))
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
  if (Items.HoldsInHand()) return;
  Raise();
  if (ItemSticker* anchor = FPSObject.get()) {
    anchor->ItemIndex = -1;
    DestroyChildren(*anchor, false);
    DestroyChildren(*anchor, true);
  }
}

int CharacterInventory::GetCollectorFPSindex() const {
  return std::max(Items.PositionOf(collectorAttachedTemp), 0);
}

void CharacterInventory::EquipmentOnAction(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  if (ItemEquipment* held = TDEquipment.get()) held->Action(direction, num, spread, seed);
}

}  // namespace norvo
