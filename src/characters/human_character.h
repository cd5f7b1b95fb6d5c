#pragma once
// The players' kind of character: a healing reserve (Pill) that turns into HP a point a second,
// kills reported to the match, its belongings dropped at death and its starter items back at
// revival.
#include <cstdint>
#include <string>

#include "characters/character_system.h"

namespace norvo {

class HumanCharacter : public CharacterSystem {
 public:
  uint8_t Pill = 0;  // synchronised with UserName's bit
  uint8_t PillMax = 100;
  uint8_t RegetRate = 1;  // HP a second while the reserve lasts

  void Start() override;
  void Update() override;

  // On the owning client: ask the server for reserve or HP.
  void UsePill(uint8_t num);
  void UseHeal(uint8_t num);
  void CmdUsepill(uint8_t num);
  void CmdUseheal(uint8_t num);
  void pillUpdate();
  // "OnEquipChanged": the held item's pose.
  void OnEquipChanged(int type);

  void PlayMoveAnimation(float magnitude) override;
  void PlayAttackAnimation(bool attacking, int attacktype) override;
  void SetEnable(bool enable) override;
  void OnKilled(int killer, int me, std::string killtype) override;
  void OnThisThingDead() override;
  void OnRespawn() override;
};

// The trigger and pose of the human and player kinds' attack.
void PlayShootAnimation(Animator& animator, bool attacking, int attacktype);

}  // namespace norvo
