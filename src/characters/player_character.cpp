/*
 * Drives a figure's upper and lower body through separate animator integers and, at death, counts
 * the death before dropping the belongings.
 */
#include "characters/player_character.h"

#include "characters/character_kinds.h"
#include "characters/human_character.h"
#include "platform/engine/reflect.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(PlayerCharacter, CharacterSystem) {
  type.fields<&Self::ToggleFlashlight>();
  type.syncVarBit<&Self::CameraRotation>(16);
}

void PlayerCharacter::Start() {
  CharacterSystem::Start();
  // Set after the base Start, so whatever that left here is overridden.
  DestroyOnDead = false;
  if (Animator* a = animator.get()) a->SetInteger("Shoot_Type", AttackType);
}

void PlayerCharacter::Update() {
  Animator* a = animator.get();
  if (!a) return;
  a->SetInteger("UpperState", 1);
  UpdateFunction();
}

void PlayerCharacter::PlayMoveAnimation(float magnitude) {
  // The lower body has two values and no blend: a magnitude of 0.4 or less gives 0, and 0.5 gives
  // 1.
  if (Animator* a = animator.get()) a->SetInteger("LowerState", magnitude > 0.4f ? 1 : 0);
}

void PlayerCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  if (Animator* a = animator.get()) PlayShootAnimation(*a, attacking, attacktype);
}

// The saved record is blanked by every character kind on the server at death (OnKilled).
void PlayerCharacter::OnThisThingDead() {
  CountDeath(*this);
  DropBelongings(*this);
}

}  // namespace norvo
