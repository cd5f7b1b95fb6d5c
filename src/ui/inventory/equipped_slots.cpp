#include "ui/inventory/equipped_slots.h"

#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/item_equipment.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "ui/inventory/item_cells.h"

namespace norvo {

NORVO_COMPONENT(GUIItemEquipped, Component) {
  type.fields<&Self::CurrentSticker, &Self::Tag, &Self::Type, &Self::guiItem>()
      .methods<&Self::DropBackToInventory, &Self::DropToGround>();
}
NORVO_COMPONENT(GUIItemEquippedLoader, Component) {
  type.fields<&Self::ItemEquippeds>().methods<&Self::UpdateEquippedShortcut, &Self::RestEquipShortcut>();
}
NORVO_COMPONENT(ToggleEquipped, Component) { type.fields<&Self::Equipped, &Self::Key>(); }

void GUIItemEquipped::Awake() { GetComponentUnlessSet(guiItem); }

void GUIItemEquipped::SetupCollector() {
  CharacterInventory* mine = LocalInventory(world());
  const ItemSticker* sticker = CurrentSticker.get();
  CurrentItemCollector = mine && sticker ? mine->GetItemCollectorByEquipIndex(sticker->Index) : Stack{};
  if (GUIItemCollector* cell = guiItem.get()) {
    cell->Item = CurrentItemCollector;
    cell->currentInventory = Ref<CharacterInventory>(mine);
    cell->Refresh();
  }
}

void GUIItemEquipped::Clear() {
  CurrentItemCollector = {};
  CurrentSticker = {};
  if (GUIItemCollector* cell = guiItem.get()) {
    cell->Item = {};
    cell->Refresh();
  }
}

void GUIItemEquipped::DropBackToInventory() {
  if (CharacterInventory* mine = LocalInventory(world()); mine && CurrentItemCollector)
    mine->UnEquipItem(CurrentItemCollector);
}

void GUIItemEquipped::DropToGround() {
  if (CharacterInventory* mine = LocalInventory(world()); mine && CurrentItemCollector)
    mine->DropItemByCollector(CurrentItemCollector, CurrentItemCollector->Num);
}

void GUIItemEquipped::SwapWith(GUIItemEquipped& dragged) {
  CharacterInventory* mine = LocalInventory(world());
  if (!mine || &dragged == this) return;
  mine->SwapEquppedSticker(CurrentSticker.get(), dragged.CurrentSticker.get());
  mine->RemoveEquippedItem(mine->FPSObject.get());
  for (const Stack& stack : std::vector<Stack>(mine->Items.begin(), mine->Items.end()))
    if (stack && stack->InUse) mine->ToggleUseEquipped(stack);
}

void GUIItemEquippedLoader::Awake() {
  if (ItemEquippeds.empty())
    for (GUIItemEquipped* slot : object().GetComponentsInChildren<GUIItemEquipped>(true))
      ItemEquippeds.emplace_back(slot);
}

void GUIItemEquippedLoader::OnEnable() {
  setup = false;
  UpdateEquippedShortcut();
}

void GUIItemEquippedLoader::LateUpdate() { UpdateEquippedShortcut(); }

// A new playing character has stickers of its own: the slots find theirs again.
void GUIItemEquippedLoader::UpdateEquippedShortcut() {
  CharacterInventory* mine = LocalInventory(world());
  if (!mine) {
    setup = false;
    return;
  }
  if (!setup) {
    for (const Ref<GUIItemEquipped>& ref : ItemEquippeds)
      if (GUIItemEquipped* slot = ref.get()) {
        slot->CurrentItemCollector = {};
        slot->CurrentSticker = Ref<ItemSticker>(mine->GetItemSticker(slot->Type, slot->Tag));
      }
    setup = true;
  }
  UpdateEquip();
}

void GUIItemEquippedLoader::UpdateEquip() {
  for (const Ref<GUIItemEquipped>& ref : ItemEquippeds)
    if (GUIItemEquipped* slot = ref.get()) slot->SetupCollector();
}

void GUIItemEquippedLoader::RestEquipShortcut() {
  for (const Ref<GUIItemEquipped>& ref : ItemEquippeds)
    if (GUIItemEquipped* slot = ref.get()) slot->Clear();
  setup = false;
}

void ToggleEquipped::Update() {
  const GUIItemEquipped* slot = Equipped.get();
  CharacterInventory* mine = LocalInventory(world());
  if (slot && mine && world().service<InputService>().GetKeyDown(Key)) mine->ToggleUseEquipped(slot->CurrentItemCollector);
}

}  // namespace norvo
