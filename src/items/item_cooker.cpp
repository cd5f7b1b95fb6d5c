#include "items/item_cooker.h"

#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ItemCooker, NetworkBehaviour) { type.fields<&Self::ItemMixes, &Self::UpdateInterval>(); }

void ItemCooker::Start() { GetComponentUnlessSet(inventory); }

namespace {
// Each ingredient in one stack of at least its count, as a station shows it.
bool InSingleStacks(const CharacterInventory& station, const ItemCrafter& recipe) {
  bool any = false;
  for (const ItemNeeded& need : recipe.ItemNeeds)
    if (const ItemData* item = need.Item.get()) {
      if (!station.CheckItem(item, need.Num)) return false;
      any = true;
    }
  return any;
}
}  // namespace

// A recipe made earlier in the same check may have used what a later one shares: each is made
// only from what is still there, ingredients first (MakeRecipe).
void ItemCooker::Update() {
  CharacterInventory* station = inventory.get();
  const float now = static_cast<float>(world().time.time);
  if (!isServer() || !station || !(now - timeTmp > UpdateInterval)) return;
  for (ItemCrafter& mix : ItemMixes) mix.StartBuild = InSingleStacks(*station, mix);
  timeTmp = now;
  for (ItemCrafter& mix : ItemMixes)
    if (mix.StartBuild && now >= mix.CraftTimeTemp + mix.CraftTime && InSingleStacks(*station, mix) &&
        MakeRecipe(*station, mix, false))
      mix.CraftTimeTemp = now;
}

}  // namespace norvo
