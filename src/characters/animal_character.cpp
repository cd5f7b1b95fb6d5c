#include "characters/animal_character.h"

#include "characters/character_kinds.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(AnimalCharacter, CharacterSystem) {
  type.fields<&Self::DamageDirection, &Self::Force, &Self::StandAttackDuration, &Self::timeTmp>();
  type.methods<&Self::DoAttack, &Self::Leap, &Self::AfterAttack>();
}

void AnimalCharacter::Update() {
  UpdateFunction();
  if (static_cast<float>(world().time.time) > timeTmp + StandAttackDuration) spdMovAtkMult = 1;
}

// The long direction widens the overlap test's cone to nearly a half space.
void AnimalCharacter::DoAttack() {
  DoOverlapDamage(transform().position() + DamageOffset, transform().forward() * Force, Damage, DamageLength,
                  DamageDirection, NetID, Team);
}

void AnimalCharacter::PlayMoveAnimation(float magnitude) {
  if (Animator* a = animator.get()) a->SetInteger("StateAnimation", magnitude > 0.4f ? 1 : 0);
}

void AnimalCharacter::PlayAttackAnimation(bool attacking, int /*attacktype*/) {
  if (!attacking) return;
  if (Animator* a = animator.get()) a->SetTrigger("Attacking");
  spdMovAtkMult = 0;
  timeTmp = static_cast<float>(world().time.time);
}

void AnimalCharacter::SetEnable(bool enable) {
  SwitchPlayerParts(*this, enable);
  CharacterSystem::SetEnable(enable);
}

// The creature's loot drops here (on the server) once creature loot exists.
void AnimalCharacter::OnThisThingDead() {
  CountDeath(*this);
  DropBelongings(*this);
}

}  // namespace norvo
