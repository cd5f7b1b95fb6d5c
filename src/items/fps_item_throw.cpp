/*
 * Turns either trigger into a throw request: the trigger records its kind in throwType, and
 * OnAction later picks the force from it.
 */
#include "items/fps_item_throw.h"

#include "characters/character_system.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(FPSItemThrow, FPSItemTool) {
  type.fields<&Self::Force1, &Self::Force2, &Self::SoundThrow>().nonNegative<&Self::Force1, &Self::Force2>();
}

void FPSItemThrow::Trigger() {
  // Set before the gated use, because OnAction has no other way to know which trigger started it.
  throwType = 0;
  GatedUse(OnFire1);
}

void FPSItemThrow::Trigger2() {
  throwType = 1;
  GatedUse(OnFire2);
}

void FPSItemThrow::OnAction() {
  if (Item) {
    // Aiming along (0, 0, 1), a secondary throw with Force2 at 5 sends (0, 0, 5).
    Transform* aim = AimPoint();
    if (CharacterSystem* holder = character.get(); holder && aim)
      holder->Command<&CharacterSystem::CmdRequestThrowObject>(
          aim->position(), aim->rotation(), ItemID, aim->forward() * (throwType == 0 ? Force1 : Force2));
    PlayOnce(audioSource.get(), SoundThrow);
  }
  Spend();
}

}  // namespace norvo
