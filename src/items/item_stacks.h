#pragma once
// The stack rules of an inventory, which need no world: more of a stackable item joins its stack
// (saturating, never overflowing), any other item gets a stack of one, a full list takes no new
// kind, taking more than a stack holds takes what is there, and every look-up finds the first
// match in list order. The list reads like a vector; it changes only through these rules.
#include <string>
#include <vector>

#include "items/item_types.h"

namespace norvo {

class ItemStacks {
 public:
  // No limit on the number of stacks.
  static constexpr int kUnlimited = -1;

  // ---- reading the list
  const std::vector<Stack>& list() const { return stacks_; }
  operator const std::vector<Stack>&() const { return stacks_; }
  auto begin() const { return stacks_.begin(); }
  auto end() const { return stacks_.end(); }
  size_t size() const { return stacks_.size(); }
  bool empty() const { return stacks_.empty(); }
  const Stack& operator[](size_t i) const { return stacks_[i]; }
  bool Contains(const Stack& stack) const;
  // Its place in the list, or -1.
  int PositionOf(const Stack& stack) const;

  // ---- adding. `entry` is the catalogue's item and `catalogueIndex` its place there; `capacity`
  // counts stacks that hold an item.
  // Whether `entry` would find room: its own stack, or a free place.
  bool HasRoomFor(const ItemData& entry, int capacity) const;
  // The stack that received the units, or none when the list is full.
  Stack Add(ItemData& entry, int catalogueIndex, int num, int numtag, int shortcut, int capacity);
  int StacksWithItem() const;

  // ---- counting (the first stack of the item)
  int Count(const ItemData* item) const;
  bool Has(const ItemData* item, int num) const;
  bool HasByItemIndex(int index, int num) const;

  // ---- taking: false when the stack was already empty. An emptied stack stays in the list
  // until Erase, so that whatever shows it can let go first.
  static bool Take(ItemCollector& stack, int num);
  void Erase(const Stack& stack);
  void Clear();

  // ---- arranging: the two stacks change places, each keeping its markers.
  bool Swap(const Stack& first, const Stack& second);
  static void SwapShortcuts(const Stack& first, const Stack& second);
  // Quick slot `shortcut` belongs to `stack` alone from now on.
  void GiveShortcut(const Stack& stack, int shortcut);
  void ClearEquipIndex(int sticker);
  void ClearInUse();
  // Whether a stack with units is held in hand.
  bool HoldsInHand() const;
  static void CopyCollector(ItemCollector& item, const ItemCollector& source);
  static void CopyShortcut(ItemCollector& item, const ItemCollector& source);

  // ---- look-ups (first match in list order)
  // Whether the stack holds `item` (by its ID, so that a world copy finds its catalogue entry).
  static bool IsItem(const Stack& stack, const ItemData* item);
  Stack FindItem(const ItemData* item) const;
  Stack ByItemIndex(int index) const;
  Stack ByShortcut(int index) const;
  Stack ByEquipIndex(int index) const;
  Stack Latest() const;

 private:
  std::vector<Stack> stacks_;
};

}  // namespace norvo
