#pragma once
// Where things dragged on the inventory screens land: a list's own area (take off, pick up, drop),
// another cell or a worn slot (wear, pick up, drop, exchange), a quick slot, and a trade list,
// which asks the quantity first. Every move that crosses into or out of an open box or trader is
// asked of the server, and the lists show it only once the server made it.
#include <string>

#include "items/item_types.h"
#include "platform/engine/component.h"
#include "platform/input/key_code.h"
#include "platform/ui/events.h"

namespace norvo {

class CharacterInventory;
class GUIItemCollector;
class GUIItemEquipped;
class GUIItemLoader;

// What a drop brings: the cell and, for a worn slot, the slot.
struct DraggedItem {
  GUIItemCollector* cell = nullptr;
  GUIItemEquipped* slot = nullptr;
  static DraggedItem Of(const PointerEventData& e);
};

// The local character's own pick-up of the world copy a ground cell shows: the server offers it
// and the list takes it as any pick-up.
void PickUpGroundItem(World& world, const Stack& ground);
// The whole stack goes to the ground.
void DropWholeStack(CharacterInventory& inventory, const Stack& stack);

class DropItemArea : public Component, public DropHandler {
 public:
  Ref<GUIItemLoader> loader;
  std::string Type;  // "Inventory" or "Ground"

  void OnDrop(PointerEventData& e) override;
};

// On each cell and worn slot.
class DropSwapItem : public Component, public DropHandler {
 public:
  Ref<GUIItemCollector> GUIItem;

  void Awake() override;
  void OnDrop(PointerEventData& e) override;

 private:
  void dropOnSlot(GUIItemEquipped& slot, const DraggedItem& dragged);
  void dropOnCell(GUIItemCollector& target, const DraggedItem& dragged);
  // The two cells' stacks change places (one list) or are exchanged with the open box.
  void exchange(GUIItemCollector& target, GUIItemCollector& dragged);
};

// A quick slot: shows the stack of its number, and its key takes that stack in hand.
class DropShortcut : public Component, public DropHandler {
 public:
  int ShortcutIndex = 0;
  KeyCode Key = KeyCode::None;
  Ref<GUIItemCollector> guiItem;

  void UseItem();

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDrop(PointerEventData& e) override;
};

class DropSwapShortcut : public Component, public DropHandler {
 public:
  Ref<GUIItemCollector> guiItem;

  void Awake() override;
  void OnDrop(PointerEventData& e) override;
};

// A list that trades: a cell of another inventory dropped on it opens the quantity dialog.
class DropStockArea : public Component, public DropHandler {
 public:
  Ref<CharacterInventory> inventory;
  Ref<GUIItemLoader> loader;
  std::string Type;
  Ref<GUIItemCollector> itemDrop;  // the cell dropped last

  void OnDrop(PointerEventData& e) override;
  // Asks the server to move `number` (at least 1, at most the stack) of the dropped stack.
  void Trade(int number);

 private:
  // Whether the cell's stack may move between its inventory and this list's: into the open box
  // from the player's own list, or out of it into the player's.
  bool Trades(const GUIItemCollector& cell, const CharacterInventory& here) const;
};

}  // namespace norvo
