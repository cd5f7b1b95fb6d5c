#include "items/fps_item_using.h"

#include "characters/character_system.h"
#include "items/character_inventory.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(FPSItemUsing, FPSItemTool) { type.fields<&Self::AutoUse, &Self::SoundUse>(); }

void FPSItemUsing::Start() {
  FPSItemTool::Start();
  if (AutoUse) Use();
}

void FPSItemUsing::Use() {
  world().log().Info("Use item");
  FPSItemTool::Use();
}

// A consumable without a cost (InfinityAmmo, or no ItemUsed) has no effect: its effect is what
// the spent unit buys.
void FPSItemUsing::OnAction() {
  CharacterSystem* holder = character.get();
  CharacterInventory* inventory = HolderInventory();
  if (!Item || !ItemUsed || InfinityAmmo || !holder || !inventory || !inventory->RemoveItem(ItemUsed.get(), 1)) return;
  world().Instantiate(*Item.get(), transform().position(), transform().rotation(), &holder->object());
  PlayOnce(audioSource.get(), SoundUse);
  if (inventory->previousPrimaryItem) inventory->EquipPreviousPrimary();
}

}  // namespace norvo
