#pragma once
// The lean player kind for a figure animated in two layers (upper and lower body). It stays in
// the scene at death; its death counts for the match, and its belongings drop.
#include "characters/character_system.h"

namespace norvo {

class PlayerCharacter : public CharacterSystem {
 public:
  bool ToggleFlashlight = false;  // no game logic reads it
  Quat CameraRotation;            // synchronised with UserName's bit; no game logic reads it

  void Start() override;
  void Update() override;

  void PlayMoveAnimation(float magnitude) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void OnThisThingDead() override;
};

}  // namespace norvo
