#pragma once
// Computer-controlled creatures: they strike with their own body at whatever is within reach in
// front of them and beside them, and stand still for a moment after each strike.
#include "characters/character_system.h"

namespace norvo {

class AnimalCharacter : public CharacterSystem {
 public:
  float DamageDirection = 0.5f;  // threshold of the strike's direction test
  float Force = 70;              // length of the strike's direction, and the push on the victim
  float StandAttackDuration = 0.5f;
  float timeTmp = 0;  // when the last strike started

  void Update() override;

  void DoAttack();
  void Leap() {}
  void AfterAttack() {}

  void PlayMoveAnimation(float magnitude) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void SetEnable(bool enable) override;
  void OnThisThingDead() override;
};

}  // namespace norvo
