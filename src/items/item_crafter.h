#pragma once
// A recipe (shared by personal crafting and the cooking stations) and one of its ingredients.
#include <map>
#include <vector>

#include "platform/engine/ref.h"

namespace norvo {

class CharacterInventory;
class ItemData;

struct ItemNeeded {
  Ref<ItemData> Item;  // none = ignored
  int Num = 0;
};

struct ItemCrafter {
  Ref<ItemData> ItemResult;
  int NumResult = 1;
  std::vector<ItemNeeded> ItemNeeds;
  float CraftTime = 2;
  float CraftTimeTemp = 0;  // cooking: when the last product was made
  bool StartBuild = false;  // cooking: the ingredients are present
  int ItemType = 0;         // category for the screens
};

// Units needed of each catalogue item, the entries that name one item twice added together.
std::map<ItemData*, int> NeedsOf(const ItemCrafter& recipe);
// Whether the list holds every ingredient of the recipe.
bool HasNeeds(const CharacterInventory& inventory, const ItemCrafter& recipe);
// The recipe made in this list: the ingredients leave first, then the product arrives in
// NumResult single stacks when it does not stack; when any of that fails the list is as it was.
// False, with the reason in the log, when nothing was made.
bool MakeRecipe(CharacterInventory& inventory, const ItemCrafter& recipe, bool capacityChecked);
// The other way: the product leaves and the ingredients come back (a craft the server refused).
void UnmakeRecipe(CharacterInventory& inventory, const ItemCrafter& recipe);

}  // namespace norvo
