#include "ui/inventory/item_rows.h"

#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "ui/inventory/item_cells.h"
#include "ui/inventory/item_drop.h"

namespace norvo {

NORVO_COMPONENT(GUIItemData, Component) { type.fields<&Self::Icon, &Self::Name, &Self::Num, &Self::Item>(); }
NORVO_COMPONENT(GUIItemDataNeed, GUIItemData) {
  type.fields<&Self::Ready, &Self::NotReady, &Self::Inventory, &Self::Need>();
}
NORVO_COMPONENT(GUIItemUse, Component) {
  type.fields<&Self::guiitem, &Self::DropBT>().methods<&Self::Use, &Self::DropToGround>();
}

void GUIItemData::show(bool shown) {
  for (Component* widget : {static_cast<Component*>(Icon.get()), static_cast<Component*>(Name.get()),
                            static_cast<Component*>(Num.get())})
    if (widget) widget->object().SetActive(shown);
}

void GUIItemData::Start() { show(false); }

void GUIItemData::Update() {
  const ItemData* item = Item.get();
  if (!item) return;
  show(true);
  if (UIImage* icon = Icon.get(); icon && !item->ImageSprite.empty()) icon->sprite = item->ImageSprite;
  if (UIText* name = Name.get()) name->text = item->ItemName;
}

void GUIItemDataNeed::Update() {
  GUIItemData::Update();
  UIText* num = Num.get();
  const CharacterInventory* inventory = Inventory.get();
  if (!num || !Item) return;
  const bool ready = inventory && inventory->CheckItem(Item.get(), Need);
  num->text = "X " + std::to_string(Need) + (ready ? " Ready" : "");
  num->color = ready ? Ready : NotReady;
}

void GUIItemUse::Start() {
  const GUIItemCollector* cell = guiitem.get();
  if (SceneObject* drop = DropBT.get(); drop && cell) drop->SetActive(cell->Type != kGroundCell);
}

void GUIItemUse::Use() {
  CharacterInventory* mine = LocalInventory(world());
  const GUIItemCollector* cell = guiitem.get();
  if (!mine || !cell || !cell->Item) return;
  if (cell->Type == kGroundCell) PickUpGroundItem(world(), cell->Item);
  if (cell->Type == kInventoryCell) mine->EquipItemByCollector(cell->Item);
}

void GUIItemUse::DropToGround() {
  CharacterInventory* mine = LocalInventory(world());
  const GUIItemCollector* cell = guiitem.get();
  if (mine && cell && cell->Type == kInventoryCell) DropWholeStack(*mine, cell->Item);
}

void GUIItemUse::OnPointerClick(PointerEventData& e) {
  if (e.button == 1) Use();
}

}  // namespace norvo
