#include "items/apply_food.h"

#include <algorithm>

#include "characters/character_living.h"
#include "characters/human_character.h"
#include "items/fps_item_tool.h"
#include "items/item_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(ApplyFood, Component) {
  type.fields<&Self::DrinkPlus, &Self::HealthPlus, &Self::FoodPlus, &Self::WaterPlus>();
}

// Made as a child of its holder, it gives and goes; standing alone it has nobody to feed and
// waits as it is.
void ApplyFood::Start() {
  // The holder is the root, not the direct parent, so the effect may hang at any depth below it.
  Transform& root = transform().root();
  if (&root == &transform()) return;
  if (auto* human = root.object().GetComponent<HumanCharacter>()) {
    if (HealthPlus > 0) human->UseHeal(HealthPlus);
    if (DrinkPlus > 0) human->UsePill(DrinkPlus);
  }
  // Looked up apart from HumanCharacter, so a root with only one of the two components still gets
  // that component's share.
  if (auto* living = root.object().GetComponent<CharacterLiving>()) {
    if (FoodPlus > 0) living->Eating(FoodPlus);
    if (WaterPlus > 0) living->Drinking(WaterPlus);
  }
  world().Destroy(&object());
}

FoodGifts ApplyFood::Largest(const ItemManager* items) {
  FoodGifts most;
  if (!items) return most;
  for (const Ref<ItemData>& entry : items->ItemsList) {
    const ItemData* item = entry.get();
    const auto* tool = item ? dynamic_cast<const FPSItemTool*>(item->ItemFPS.get()) : nullptr;
    const SceneObject* effect = tool ? tool->Item.get() : nullptr;
    const ApplyFood* gift = effect ? effect->GetComponent<ApplyFood>() : nullptr;
    if (!gift) continue;
    most.DrinkPlus = std::max(most.DrinkPlus, gift->DrinkPlus);
    most.HealthPlus = std::max(most.HealthPlus, gift->HealthPlus);
    most.FoodPlus = std::max(most.FoodPlus, gift->FoodPlus);
    most.WaterPlus = std::max(most.WaterPlus, gift->WaterPlus);
  }
  return most;
}

}  // namespace norvo
