#include "items/item_crafter_manager.h"

#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(ItemCrafterManager, Component) { type.fields<&Self::ItemCraftList>(); }
NORVO_REGISTRY_FILL(itemCraftManager, ItemCrafterManager);

const ItemCrafter* ItemCrafterManager::Recipe(int index) const {
  return index >= 0 && static_cast<size_t>(index) < ItemCraftList.size() ? &ItemCraftList[static_cast<size_t>(index)]
                                                                         : nullptr;
}

int ItemCrafterManager::IndexOf(const ItemCrafter* recipe) const {
  for (size_t i = 0; i < ItemCraftList.size(); ++i)
    if (&ItemCraftList[i] == recipe) return static_cast<int>(i);
  return -1;
}

void ItemCrafterManager::CraftSelected(const ItemCrafter* item) { ItemSelected = IndexOf(item) >= 0 ? item : nullptr; }

bool ItemCrafterManager::CheckNeeds(const ItemCrafter* Crafter, const CharacterInventory* inventory) const {
  return Crafter && inventory && HasNeeds(*inventory, *Crafter);
}

bool ItemCrafterManager::Craft(CharacterInventory* inventory) {
  if (!ItemSelected || !inventory) return false;
  characterInventory = Ref<CharacterInventory>(inventory);
  if (!HasNeeds(*inventory, *ItemSelected)) return false;
  crafting = true;
  timeTemp = static_cast<float>(world().time.time);
  return true;
}

bool ItemCrafterManager::CraftFirst(CharacterInventory* inventory) {
  if (crafting) return false;
  for (const ItemCrafter& recipe : ItemCraftList)
    if (CheckNeeds(&recipe, inventory)) {
      CraftSelected(&recipe);
      return Craft(inventory);
    }
  return false;
}

void ItemCrafterManager::Update() {
  if (!crafting) return;
  CharacterInventory* inv = characterInventory.get();
  if (!ItemSelected || !inv) {
    CancelCraft();
    return;
  }
  const float now = static_cast<float>(world().time.time);
  const float time = ItemSelected->CraftTime;
  CraftingDuration = timeTemp + time - now;
  CraftingDurationNormalize = time > 0 ? CraftingDuration / time : 0;
  if (!HasNeeds(*inv, *ItemSelected)) {
    world().log().Info("stop crafting");
    CancelCraft();
  } else if (now >= timeTemp + time) {
    CraftComplete();
  }
}

void ItemCrafterManager::CancelCraft() {
  CraftingDurationNormalize = 0;
  crafting = false;
  ItemSelected = nullptr;
}

void ItemCrafterManager::CraftComplete() {
  if (CharacterInventory* inv = characterInventory.get(); inv && ItemSelected && MakeRecipe(*inv, *ItemSelected, true) &&
                                                         !inv->isServer())
    inv->Command<&CharacterInventory::CmdCraftItem>(IndexOf(ItemSelected));
  world().log().Info("craft complete");
  CancelCraft();
}

}  // namespace norvo
