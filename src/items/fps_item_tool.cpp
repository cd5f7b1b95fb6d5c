/*
 * Carries a trigger press through to the item's effect: the gate lets a press reach Use, which
 * checks the stock, calls OnAction itself unless an animation event is to do so, and then starts
 * the attack animations. Start has to run first, because the gate is handed false until both the
 * character and its controller are found. Use only looks at the inventory; the unit is taken by
 * Spend or by a derived class's own OnAction.
 */
#include "items/fps_item_tool.h"

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/fps_controller.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(FPSItemTool, FPSItemEquipment) {
  type.abstract();
  type.fields<&Self::HoldFire, &Self::Item, &Self::FireRate, &Self::UsingType, &Self::ItemUsed, &Self::InfinityAmmo,
              &Self::OnAnimationEvent, &Self::character, &Self::fpsController, &Self::audioSource, &Self::animator>()
      .nonNegative<&Self::FireRate>()
      .methods<&Self::Use>();
}

void FPSItemTool::Start() {
  if (!animator) animator = Ref<Animator>(GetComponentInChildren<Animator>());
  if (!audioSource) audioSource = Ref<AudioSource>(GetComponentInChildren<AudioSource>());
  character = Ref<CharacterSystem>(FindOnHolder<CharacterSystem>());
  fpsController = Ref<FPSController>(FindOnHolder<FPSController>());
  timeTemp = Now();
}

void FPSItemTool::Trigger() { GatedUse(OnFire1); }

// The flag comes in by reference so that either trigger can bring its own. It is set after the
// test, because the gate has to see the value from before this call.
void FPSItemTool::GatedUse(bool& held) {
  if (PassesGate(held, HoldFire, character && fpsController, FireRate, timeTemp)) Use();
  held = true;
}

CharacterInventory* FPSItemTool::HolderInventory() const {
  CharacterSystem* holder = character.get();
  return holder ? holder->inventory.get() : nullptr;
}

Transform* FPSItemTool::AimPoint() const {
  FPSController* controller = fpsController.get();
  FPSCamera* head = controller ? controller->Head() : nullptr;
  return head ? head->RayPointer.get() : nullptr;
}

void FPSItemTool::Use() {
  // A missing inventory counts as an empty one: the use ends here, before the action and before
  // either animation.
  if (ItemUsed && !InfinityAmmo) {
    CharacterInventory* inventory = HolderInventory();
    if (!inventory || !inventory->CheckItem(ItemUsed.get(), 1)) return;
  }
  if (!OnAnimationEvent) OnAction();
  if (Animator* anim = animator.get(); anim && anim->hasController()) {
    anim->SetInteger("shoot_type", UsingType);
    anim->SetTrigger("shoot");
  }
  AttackSeenByAll(character.get(), UsingType);
}

void FPSItemTool::Spend() {
  if (!ItemUsed || InfinityAmmo) return;
  if (CharacterInventory* inventory = HolderInventory()) inventory->RemoveItem(ItemUsed.get(), 1);
}

}  // namespace norvo
