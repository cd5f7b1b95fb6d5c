#include "characters/human_character.h"

#include <algorithm>
#include <utility>

#include "characters/character_kinds.h"
#include "characters/score_calls.h"
#include "items/apply_food.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(HumanCharacter, CharacterSystem) {
  type.syncVarBit<&Self::Pill>(16);
  type.fields<&Self::PillMax, &Self::RegetRate>();
  type.commands<&Self::CmdUsepill, &Self::CmdUseheal>();
  type.methods<&Self::UsePill, &Self::UseHeal, &Self::pillUpdate, &Self::OnEquipChanged>();
}

void PlayShootAnimation(Animator& animator, bool attacking, int attacktype) {
  // The trigger is pulled only for a real attack, while the type is written either way so the pose
  // stays current.
  if (attacking) animator.SetTrigger("Shoot");
  animator.SetInteger("Shoot_Type", attacktype);
}

void HumanCharacter::Start() {
  CharacterSystem::Start();
  // Sets the pose for the starting attack type, before OnEquipChanged reports a held item.
  if (Animator* a = animator.get()) a->SetInteger("Shoot_Type", AttackType);
  InvokeRepeating<&HumanCharacter::pillUpdate>(1, 1);
}

void HumanCharacter::Update() {
  Animator* a = animator.get();
  if (!a) return;
  a->SetInteger("BodyState", MovementIndex);
  UpdateFunction();
}

void HumanCharacter::UsePill(uint8_t num) { Command<&HumanCharacter::CmdUsepill>(num); }

void HumanCharacter::UseHeal(uint8_t num) { Command<&HumanCharacter::CmdUseheal>(num); }

// No use gives more than the catalogue's best consumable, whatever the sender asks; a remote
// owner's gives only what a unit it spends gives (item_account.h).
void HumanCharacter::CmdUsepill(uint8_t num) {
  num = GrantedGift(*this, ItemAccount::kReserve, num);
  if (num > 0) SetSyncVar<&HumanCharacter::Pill>(static_cast<uint8_t>(std::min<int>(Pill + num, PillMax)));
}

void HumanCharacter::CmdUseheal(uint8_t num) {
  if ((num = GrantedGift(*this, ItemAccount::kHealth, num)) > 0) Heal(num);
}

// The reserve is spent a point a second even while HP is full.
void HumanCharacter::pillUpdate() {
  // Start schedules this on every machine, so the server check leaves one writer. The zero check
  // also keeps the subtraction below from wrapping 0 to 255. With 3 points, a rate of 1 and HP 98
  // of 100, HP goes to 99, then 100, and the third point is spent for nothing.
  if (!isServer() || Pill == 0) return;
  if (HP < HPmax) Heal(RegetRate);
  SetSyncVar<&HumanCharacter::Pill>(static_cast<uint8_t>(Pill - 1));
}

void HumanCharacter::OnEquipChanged(int type) {
  if (Animator* a = animator.get()) a->SetInteger("Shoot_Type", type);
}

void HumanCharacter::PlayMoveAnimation(float magnitude) {
  if (Animator* a = animator.get()) a->SetFloat("Velocity", magnitude);
}

void HumanCharacter::PlayAttackAnimation(bool attacking, int attacktype) {
  if (Animator* a = animator.get()) PlayShootAnimation(*a, attacking, attacktype);
}

void HumanCharacter::SetEnable(bool enable) {
  SwitchPlayerParts(*this, enable);
  CharacterSystem::SetEnable(enable);
}

// The match manager hears of a player's death here too, once it exists.
void HumanCharacter::OnKilled(int killer, int me, std::string killtype) {
  // killtype is moved into the base call, so nothing after this line may read it.
  CharacterSystem::OnKilled(killer, me, std::move(killtype));
  ScoreCalls* scores = ScoreCalls::Of(world());
  if (!scores || NetID == -1) return;
  scores->PlayerKilled(connectionToClient());
  // The score goes to the character recorded as the last to hit, not to the killer argument.
  scores->UpdateScore(LastHitByID, NetID, 1);
}

// The saved record is blanked by every character kind on the server at death (OnKilled).
void HumanCharacter::OnThisThingDead() { DropBelongings(*this); }

void HumanCharacter::OnRespawn() {
  CharacterSystem::OnRespawn();
  if (CharacterInventory* inv = inventory.get()) inv->SetupStarterItem();
  alreadyDead = false;
}

}  // namespace norvo
