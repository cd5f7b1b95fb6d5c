/*
 * Turns the distance a character covers into footstep sounds. Update adds speed times frame time
 * to `delay`; once that reaches `Delay` with the character alive and on the ground, it calls
 * PlaySound and counts from zero again.
 */
#include "characters/character_foot_step.h"

#include "characters/character_system.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(CharacterFootStep, Component) {
  type.fields<&Self::audios, &Self::character, &Self::FoodSteps, &Self::Delay>();
  type.nonNegative<&Self::Delay>();
  type.methods<&Self::PlaySound>();
}

void CharacterFootStep::Start() {
  GetComponentUnlessSet(audios);
  GetComponentUnlessSet(character);
}

bool CharacterFootStep::OnGround() const {
  // Both callers test `character` first. A character without a motor counts as grounded.
  const CharacterMotor* motor = character->Motor.get();
  return !motor || motor->IsGrounded();
}

void CharacterFootStep::Update() {
  const CharacterSystem* c = character.get();
  if (!c) return;
  if (c->enabled() && c->IsAlive && OnGround() && delay >= Delay) {
    PlaySound();
    delay = 0;
  }
  // At speed 6 and a Delay of 3 a step falls due every half second. The sum stops growing once it
  // reaches Delay, so a long flight leaves one step due, not several.
  if (delay < Delay) delay += c->MoveVelocity.magnitude() * world().time.deltaTime;
}

void CharacterFootStep::PlaySound() {
  AudioSource* source = audios.get();
  if (!character || !OnGround() || FoodSteps.empty() || !source) return;
  // A single clip takes no draw, so that steps leave the shared random sequence (shot spreads)
  // as it was.
  const size_t pick =
      FoodSteps.size() == 1 ? 0 : static_cast<size_t>(world().random.Range(0, static_cast<int>(FoodSteps.size())));
  source->PlayOneShot(FoodSteps[pick], 1);
}

}  // namespace norvo
