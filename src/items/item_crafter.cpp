#include "items/item_crafter.h"

#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(ItemNeeded) { record.fields<&Self::Item, &Self::Num>(); }
NORVO_RECORD(ItemCrafter) {
  record.fields<&Self::ItemResult, &Self::NumResult, &Self::ItemNeeds, &Self::CraftTime, &Self::ItemType>();
}

std::map<ItemData*, int> NeedsOf(const ItemCrafter& recipe) {
  std::map<ItemData*, int> needs;
  for (const ItemNeeded& need : recipe.ItemNeeds)
    if (ItemData* item = need.Item.get(); item && need.Num > 0) needs[item] += need.Num;
  return needs;
}

bool HasNeeds(const CharacterInventory& inventory, const ItemCrafter& recipe) {
  for (const auto& [item, num] : NeedsOf(recipe))
    if (inventory.GetItemNum(item) < num) return false;
  return true;
}

namespace {
struct Moved {
  ItemData* item;
  int num;
  int numtag;
};
// Takes `num` units of the item, stack by stack; what it took, to be put back.
bool TakeNeed(CharacterInventory& inventory, const ItemData* item, int num, std::vector<Moved>& taken) {
  while (num > 0) {
    const Stack stack = inventory.Items.FindItem(item);
    if (!stack || stack->Num < 1) return false;
    const int units = std::min(num, stack->Num);
    const Moved moved{stack->Item.get(), units, stack->NumTag};
    if (!inventory.RemoveItemByCollector(stack, units)) return false;
    taken.push_back(moved);
    num -= units;
  }
  return true;
}
}  // namespace

bool MakeRecipe(CharacterInventory& inventory, const ItemCrafter& recipe, bool capacityChecked) {
  ItemData* product = recipe.ItemResult.get();
  if (!product || recipe.NumResult < 1) return false;
  std::vector<Moved> taken;
  bool removed = true;
  for (const auto& [item, num] : NeedsOf(recipe)) removed = removed && TakeNeed(inventory, item, num, taken);
  std::vector<Stack> made;
  bool fits = removed;
  const int stacks = product->Stack ? 1 : recipe.NumResult, each = product->Stack ? recipe.NumResult : 1;
  for (int i = 0; fits && i < stacks; ++i) {
    Stack stack = capacityChecked ? inventory.AddItemByItemData(product, each, -1, -1)
                                  : inventory.AddItemByItemDataNoLimit(product, each, -1, -1);
    fits = static_cast<bool>(stack);
    if (stack) made.push_back(stack);
  }
  if (fits) return true;
  for (const Stack& stack : made) inventory.RemoveItemByCollector(stack, each);
  for (const Moved& m : taken) inventory.AddItemByItemDataNoLimit(m.item, m.num, m.numtag, -1);
  inventory.world().log().Info(removed ? "No room for " + product->ItemName : "Missing what " + product->ItemName +
                                                                                  " needs");
  return false;
}

void UnmakeRecipe(CharacterInventory& inventory, const ItemCrafter& recipe) {
  std::vector<Moved> product;
  if (ItemData* made = recipe.ItemResult.get()) TakeNeed(inventory, made, recipe.NumResult, product);
  for (const auto& [item, num] : NeedsOf(recipe))
    inventory.AddItemByItemDataNoLimit(item, num, -1, -1);
}

}  // namespace norvo
