#pragma once
// The scene's crafting: the recipes the crafting screen offers, and the one craft running on this
// machine for its player's inventory. The ingredients are checked every frame of the wait, so
// giving one away stops the craft without loss; at the end the server is asked, which makes the
// recipe from what it knows the character holds and tells the owner to make it in its list.
#include <vector>

#include "items/item_crafter.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterInventory;

class ItemCrafterManager : public Component {
 public:
  std::vector<ItemCrafter> ItemCraftList;
  const ItemCrafter* ItemSelected = nullptr;  // one of ItemCraftList
  Ref<CharacterInventory> characterInventory;
  bool crafting = false;
  float timeTemp = 0;
  float CraftingDuration = 0;
  float CraftingDurationNormalize = 0;

  void Update() override;

  void CraftSelected(const ItemCrafter* item);
  bool Craft(CharacterInventory* inventory);
  bool CheckNeeds(const ItemCrafter* Crafter, const CharacterInventory* inventory) const;
  void CancelCraft();
  void CraftComplete();
  // Selects and starts the first recipe the inventory holds the ingredients of; false for none.
  bool CraftFirst(CharacterInventory* inventory);

  // The recipe at `index` of ItemCraftList, or none.
  const ItemCrafter* Recipe(int index) const;
  int IndexOf(const ItemCrafter* recipe) const;  // -1 for none
};

}  // namespace norvo
