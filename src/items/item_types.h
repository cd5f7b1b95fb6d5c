#pragma once
// The small records that inventories, containers, saves and the inventory screens share: one
// stack of an inventory, one starter item, and the kinds of equip slot.
#include <memory>

#include "platform/engine/ref.h"

namespace norvo {

class ItemData;

// Equip slots and item roles; stored as their number.
enum class EquipType {
  None = 0,
  PrimaryUse = 1,   // the hand in third person: shows what is held
  Head = 2,
  Armor = 3,
  BackPack = 4,
  Foot = 5,
  FPSItemView = 6,  // the first-person anchor the held item goes under
  PrimaryGun = 7,
  SecondaryGun = 8,
  MeleeWeapon = 9,
  Grenade = 10,
  Use = 11,         // consumable
};

// One stack of an inventory. Its `Item` is always the catalogue entry, never a world copy.
struct ItemCollector {
  Ref<ItemData> Item;
  int Num = 0;
  int NumTag = -1;          // the item's extra number (cartridges in a gun); -1 = none
  bool Active = false;      // rebuilt from text
  int Shortcut = -1;        // quick slot, -1 = none
  int EquipIndex = -1;      // sticker it is worn on, -1 = not worn
  int EquipMod = -1;
  bool InUse = false;       // the stack held in hand
  int InventoryIndex = 0;   // its position in the inventory's list
  int ItemIndex = 0;        // catalogue index of Item

  // Forgets the item and every marker; keeps Num, Active and EquipMod.
  void Clear() {
    Item = nullptr;
    InUse = false;
    NumTag = Shortcut = EquipIndex = InventoryIndex = ItemIndex = -1;
  }
};

using Stack = std::shared_ptr<ItemCollector>;

// One starter item of an inventory.
struct ItemDataPackage {
  Ref<ItemData> item;
  int Num = 1;
};

}  // namespace norvo
