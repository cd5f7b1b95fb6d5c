#include "items/item_stacks.h"

#include <algorithm>
#include <climits>

#include "items/item_data.h"

namespace norvo {

bool ItemStacks::IsItem(const Stack& stack, const ItemData* item) {
  return stack && item && stack->Item && stack->Item->ItemID == item->ItemID;
}

bool ItemStacks::Contains(const Stack& stack) const {
  return stack && std::find(stacks_.begin(), stacks_.end(), stack) != stacks_.end();
}

int ItemStacks::PositionOf(const Stack& stack) const {
  auto it = std::find(stacks_.begin(), stacks_.end(), stack);
  return stack && it != stacks_.end() ? static_cast<int>(it - stacks_.begin()) : -1;
}

int ItemStacks::StacksWithItem() const {
  return static_cast<int>(std::count_if(stacks_.begin(), stacks_.end(), [](const Stack& s) { return s && s->Item; }));
}

bool ItemStacks::HasRoomFor(const ItemData& entry, int capacity) const {
  if (entry.Stack && FindItem(&entry)) return true;
  return capacity == kUnlimited || StacksWithItem() < capacity;
}

Stack ItemStacks::Add(ItemData& entry, int catalogueIndex, int num, int numtag, int shortcut, int capacity) {
  if (num < 1) return {};
  if (entry.Stack)
    if (Stack stack = FindItem(&entry)) {
      stack->Num = stack->Num > INT_MAX - num ? INT_MAX : stack->Num + num;
      return stack;
    }
  if (capacity != kUnlimited && StacksWithItem() >= capacity) return {};
  auto stack = std::make_shared<ItemCollector>();
  stack->Item = Ref<ItemData>(&entry);
  stack->ItemIndex = catalogueIndex;
  stack->Num = entry.Stack ? num : 1;
  stack->NumTag = numtag;
  stack->Shortcut = shortcut;
  stack->EquipIndex = -1;
  stack->InventoryIndex = static_cast<int>(stacks_.size());
  stacks_.push_back(stack);
  return stack;
}

int ItemStacks::Count(const ItemData* item) const {
  const Stack stack = FindItem(item);
  return stack ? stack->Num : 0;
}

bool ItemStacks::Has(const ItemData* item, int num) const {
  return num >= 1 &&
         std::any_of(stacks_.begin(), stacks_.end(), [&](const Stack& s) { return IsItem(s, item) && s->Num >= num; });
}

bool ItemStacks::HasByItemIndex(int index, int num) const {
  return num >= 1 && std::any_of(stacks_.begin(), stacks_.end(), [&](const Stack& s) {
           return s && s->Item && s->ItemIndex == index && s->Num >= num;
         });
}

bool ItemStacks::Take(ItemCollector& stack, int num) {
  if (stack.Num < 1) return false;
  stack.Num = num > stack.Num ? 0 : stack.Num - num;
  return true;
}

void ItemStacks::Erase(const Stack& stack) { std::erase(stacks_, stack); }

void ItemStacks::Clear() { stacks_.clear(); }

bool ItemStacks::Swap(const Stack& first, const Stack& second) {
  auto a = std::find(stacks_.begin(), stacks_.end(), first);
  auto b = std::find(stacks_.begin(), stacks_.end(), second);
  if (!first || !second || a == stacks_.end() || b == stacks_.end()) return false;
  std::iter_swap(a, b);
  for (size_t i = 0; i < stacks_.size(); ++i) stacks_[i]->InventoryIndex = static_cast<int>(i);
  return true;
}

void ItemStacks::SwapShortcuts(const Stack& first, const Stack& second) {
  const int a = first ? first->Shortcut : -1;
  const int b = second ? second->Shortcut : -1;
  if (first) first->Shortcut = b;
  if (second) second->Shortcut = a;
}

void ItemStacks::GiveShortcut(const Stack& stack, int shortcut) {
  if (!stack) return;
  for (const Stack& other : stacks_)
    if (other != stack && other->Shortcut == shortcut) other->Shortcut = -1;
  stack->Shortcut = shortcut;
}

void ItemStacks::ClearEquipIndex(int sticker) {
  for (const Stack& stack : stacks_)
    if (stack->EquipIndex == sticker) stack->EquipIndex = -1;
}

void ItemStacks::ClearInUse() {
  for (const Stack& stack : stacks_) stack->InUse = false;
}

bool ItemStacks::HoldsInHand() const {
  return std::any_of(stacks_.begin(), stacks_.end(), [](const Stack& s) { return s->InUse && s->Num > 0; });
}

void ItemStacks::CopyCollector(ItemCollector& item, const ItemCollector& source) {
  item.Active = source.Active;
  item.ItemIndex = source.ItemIndex;
  item.Item = source.Item;
  item.Num = source.Num;
  item.NumTag = source.NumTag;
  item.Shortcut = source.Shortcut;
  item.EquipIndex = source.EquipIndex;
}

void ItemStacks::CopyShortcut(ItemCollector& item, const ItemCollector& source) { item.Shortcut = source.Shortcut; }

Stack ItemStacks::FindItem(const ItemData* item) const {
  for (const Stack& stack : stacks_)
    if (IsItem(stack, item)) return stack;
  return {};
}

Stack ItemStacks::ByItemIndex(int index) const {
  for (const Stack& stack : stacks_)
    if (stack->Item && stack->ItemIndex == index) return stack;
  return {};
}

Stack ItemStacks::ByShortcut(int index) const {
  for (const Stack& stack : stacks_)
    if (stack->Shortcut == index) return stack;
  return {};
}

Stack ItemStacks::ByEquipIndex(int index) const {
  for (const Stack& stack : stacks_)
    if (stack->EquipIndex == index) return stack;
  return {};
}

Stack ItemStacks::Latest() const { return stacks_.empty() ? Stack{} : stacks_.back(); }

}  // namespace norvo
