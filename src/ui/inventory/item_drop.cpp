#include "ui/inventory/item_drop.h"

#include <algorithm>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/item_equipment.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "ui/inventory/equipped_slots.h"
#include "ui/inventory/item_cells.h"
#include "ui/inventory/tooltips.h"

namespace norvo {

NORVO_COMPONENT(DropItemArea, Component) { type.fields<&Self::loader, &Self::Type>(); }
NORVO_COMPONENT(DropSwapItem, Component) { type.fields<&Self::GUIItem>(); }
NORVO_COMPONENT(DropShortcut, Component) {
  type.fields<&Self::ShortcutIndex, &Self::Key, &Self::guiItem>().methods<&Self::UseItem>();
}
NORVO_COMPONENT(DropSwapShortcut, Component) { type.fields<&Self::guiItem>(); }
NORVO_COMPONENT(DropStockArea, Component) {
  type.fields<&Self::inventory, &Self::loader, &Self::Type>().methods<&Self::Trade>();
}

DraggedItem DraggedItem::Of(const PointerEventData& e) {
  const SceneObject* source = e.pointerDrag.get();
  if (!source) return {};
  return {source->GetComponent<GUIItemCollector>(), source->GetComponent<GUIItemEquipped>()};
}

namespace {

bool Is(const GUIItemCollector* cell, std::string_view type) { return cell && cell->Type == type; }
bool HasStack(const GUIItemCollector* cell) { return cell && cell->Item && cell->Item->Num > 0; }

std::string NameOf(const Stack& stack) {
  const ItemData* item = stack ? stack->Item.get() : nullptr;
  return item ? item->ItemName : std::string("nothing");
}

// An exchange must not write over what the player wears or holds: that stack would vanish from
// the body while its item stays shown there.
bool RefuseWornOrHeld(World& world, const Stack& stack) {
  if (!stack || !WornOrHeld(*stack)) return false;
  world.log().Info("Take off or put away " + NameOf(stack) + " first");
  return true;
}

}  // namespace

void PickUpGroundItem(World& world, const Stack& ground) {
  CharacterSystem* me = LocalPlayerCharacter(world);
  ItemData* lying = ground ? ground->Item.get() : nullptr;
  if (me && lying) me->Interactive(&lying->object());
}

void DropWholeStack(CharacterInventory& inventory, const Stack& stack) {
  if (stack) inventory.DropItemByCollector(stack, stack->Num);
}

// ---- A list's own area.

void DropItemArea::OnDrop(PointerEventData& e) {
  CharacterInventory* mine = LocalInventory(world());
  const DraggedItem dragged = DraggedItem::Of(e);
  if (!mine) return;
  if (dragged.slot) {
    if (Type == kInventoryCell) dragged.slot->DropBackToInventory();
    if (Type == kGroundCell) dragged.slot->DropToGround();
    return;
  }
  if (!HasStack(dragged.cell)) return;
  if (Type == kInventoryCell && Is(dragged.cell, kGroundCell)) PickUpGroundItem(world(), dragged.cell->Item);
  if (Type == kGroundCell && Is(dragged.cell, kInventoryCell)) DropWholeStack(*mine, dragged.cell->Item);
}

// ---- Cells and slots.

void DropSwapItem::Awake() { GetComponentUnlessSet(GUIItem); }

void DropSwapItem::OnDrop(PointerEventData& e) {
  if (!LocalInventory(world())) return;
  const DraggedItem dragged = DraggedItem::Of(e);
  if (!dragged.cell || dragged.cell->object().ref() == object().ref()) return;
  if (GUIItemEquipped* slot = GetComponent<GUIItemEquipped>()) {
    dropOnSlot(*slot, dragged);
    return;
  }
  if (GUIItemCollector* target = GUIItem.get()) dropOnCell(*target, dragged);
}

void DropSwapItem::dropOnSlot(GUIItemEquipped& slot, const DraggedItem& dragged) {
  CharacterInventory* mine = LocalInventory(world());
  if (dragged.slot) {
    slot.SwapWith(*dragged.slot);
    return;
  }
  const Stack& stack = dragged.cell->Item;
  if (!HasStack(dragged.cell)) return;
  if (Is(dragged.cell, kInventoryCell) && mine->EquipItemToStickerByCollector(stack, slot.CurrentSticker.get()))
    mine->ToggleUseEquipped(stack);
  if (Is(dragged.cell, kGroundCell)) {
    PickUpGroundItem(world(), stack);
    mine->stickerTarget = slot.CurrentSticker;
  }
}

void DropSwapItem::dropOnCell(GUIItemCollector& target, const DraggedItem& dragged) {
  CharacterInventory* mine = LocalInventory(world());
  if (!HasStack(&target)) return;
  if (dragged.slot) {
    if (Is(&target, kInventoryCell) && !mine->EquipItemToStickerByCollector(target.Item, dragged.slot->Tag))
      mine->UnEquipItem(dragged.slot->CurrentItemCollector);
    return;
  }
  if (!HasStack(dragged.cell)) return;
  if (Is(&target, kInventoryCell) && Is(dragged.cell, kGroundCell)) {
    PickUpGroundItem(world(), dragged.cell->Item);
  } else if (Is(&target, kGroundCell) && Is(dragged.cell, kInventoryCell)) {
    DropWholeStack(*mine, dragged.cell->Item);
  } else if ((Is(&target, kInventoryCell) || Is(&target, kStockCell)) && !Is(dragged.cell, kShopCell) &&
             !Is(dragged.cell, kGroundCell)) {
    exchange(target, *dragged.cell);
  }
}

// One list of the player's own: the two stacks change places here. Across the player's list and
// the open box one command does the whole exchange at the server, which hands back what the
// player's stack replaced; nothing changes here until it has.
void DropSwapItem::exchange(GUIItemCollector& target, GUIItemCollector& dragged) {
  CharacterInventory* mine = LocalInventory(world());
  CharacterInventory* there = target.currentInventory.get();
  CharacterInventory* from = dragged.currentInventory.get();
  const Stack t = target.Item, d = dragged.Item;
  if (!there || !from) return;
  if (there == mine && from == mine) {
    mine->SwarpCollector(t, d);
    return;
  }
  CharacterInventory* box = mine->PeerTrade.get();
  if (there == from) {
    if (there == box) world().log().Info("The stacks of " + box->object().name + " keep their places");
    return;
  }
  if (there == mine && from == box) {
    if (RefuseWornOrHeld(world(), t)) return;
    ItemCollector given;
    CharacterInventory::CopyCollector(given, *t);
    mine->PutCollectorSync(given, d->InventoryIndex);
  } else if (there == box && from == mine) {
    if (RefuseWornOrHeld(world(), d)) return;
    mine->PutCollectorSync(*d, t->InventoryIndex);
  }
}

// ---- Quick slots.

void DropShortcut::Start() { GetComponentUnlessSet(guiItem); }

void DropShortcut::Update() {
  if (Key != KeyCode::None && world().service<InputService>().GetKeyDown(Key)) UseItem();
}

void DropShortcut::LateUpdate() {
  GUIItemCollector* cell = guiItem.get();
  CharacterInventory* mine = LocalInventory(world());
  if (!cell || !mine) return;
  cell->Item = mine->GetItemCollectorByShortCutIndex(ShortcutIndex);
  cell->currentInventory = Ref<CharacterInventory>(mine);
  cell->Type = std::string(kInventoryCell);
  cell->Refresh();
}

// Worn where it goes and, when it can be held, taken in hand: what a number key is for.
void DropShortcut::UseItem() {
  CharacterInventory* mine = LocalInventory(world());
  const Stack stack = mine ? mine->GetItemCollectorByShortCutIndex(ShortcutIndex) : Stack{};
  if (!stack || !stack->Item) return;
  mine->EquipItemByCollector(stack);
  if (!stack->InUse && stack->Item->ItemFPS) mine->ToggleUseEquipped(stack);
}

// Only a stack of the player's own list gets one of its quick slots.
void DropShortcut::OnDrop(PointerEventData& e) {
  CharacterInventory* mine = LocalInventory(world());
  const DraggedItem dragged = DraggedItem::Of(e);
  if (!mine || !HasStack(dragged.cell) || dragged.cell->currentInventory.get() != mine) return;
  const Stack d = dragged.cell->Item;
  if (const Stack here = mine->GetItemCollectorByShortCutIndex(ShortcutIndex); here && here != d)
    mine->SwarpShortcut(d, here);
  mine->DeleteShortcut(d, ShortcutIndex);
  mine->Raise();
  LateUpdate();
}

void DropSwapShortcut::Awake() { GetComponentUnlessSet(guiItem); }

void DropSwapShortcut::OnDrop(PointerEventData& e) {
  CharacterInventory* mine = LocalInventory(world());
  const DraggedItem dragged = DraggedItem::Of(e);
  const GUIItemCollector* here = guiItem.get();
  if (!mine || !HasStack(dragged.cell) || !HasStack(here) || dragged.cell->currentInventory.get() != mine ||
      here->currentInventory.get() != mine)
    return;
  ItemStacks::SwapShortcuts(dragged.cell->Item, here->Item);
  mine->Raise();
}

// ---- Trading.

bool DropStockArea::Trades(const GUIItemCollector& cell, const CharacterInventory& here) const {
  const CharacterInventory* mine = LocalInventory(world());
  const CharacterInventory* from = cell.currentInventory.get();
  if (!mine || !from || from == &here) return false;
  if (from == mine) return Type == kStockCell && mine->PeerTrade.get() == &here;
  return Is(&cell, kStockCell) && &here == mine && mine->PeerTrade.get() == from;
}

void DropStockArea::OnDrop(PointerEventData& e) {
  const DraggedItem dragged = DraggedItem::Of(e);
  GUIItemCollector* cell = dragged.cell;
  GUIItemLoader* list = loader.get();
  TooltipTrade* dialog = TooltipTrade::Instance(world());
  if (!list || !cell || dragged.slot || !HasStack(cell)) return;
  CharacterInventory* here = list->currentInventory.get();
  if (!here || !Trades(*cell, *here) || !dialog) return;
  if (dialog->trading) {
    world().log().Info("A trade is waiting: OK or Cancel it first");
    return;
  }
  inventory = Ref<CharacterInventory>(here);
  itemDrop = Ref<GUIItemCollector>(cell);
  dialog->StartTrade(cell->Item, this);
}

void DropStockArea::Trade(int number) {
  const GUIItemCollector* cell = itemDrop.get();
  CharacterInventory* here = inventory.get();
  CharacterInventory* mine = LocalInventory(world());
  if (!loader || !cell || !cell->Item || !here || !mine || !Trades(*cell, *here)) return;
  const Stack stack = cell->Item;
  const int n = std::min(std::max(number, 1), stack->Num);
  if (cell->currentInventory.get() == mine) {
    world().log().Info("Move to Stock " + here->object().name);
    if (RefuseWornOrHeld(world(), stack)) return;
    mine->AddItemByCollectorSync(*stack, n, -1);
  } else {
    mine->RemoveItemByCollectorSync(stack, n);
  }
}

}  // namespace norvo
