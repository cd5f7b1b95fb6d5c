#include "items/fps_weapon_equipment.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/fps_controller.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/shot_spread.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(FPSWeaponEquipment, FPSItemEquipment) {
  type.fields<&Self::CurtaDistancia, &Self::character, &Self::fpsController, &Self::audioSource, &Self::animator,
              &Self::ItemUsed, &Self::InfinityAmmo, &Self::ClipSize, &Self::BulletNum, &Self::Ammo, &Self::AmmoMax,
              &Self::AnimationSpeed, &Self::OnAnimationEvent, &Self::UsingType, &Self::HoldFire, &Self::FireRate,
              &Self::Spread, &Self::Damage, &Self::Force, &Self::KickPower, &Self::AimPosition, &Self::MaxPenetrate,
              &Self::Distance, &Self::SoundNoclip, &Self::SoundFire, &Self::SoundReload, &Self::SoundReloadComplete,
              &Self::DamageSound, &Self::MuzzleFX, &Self::MuzzlePoint, &Self::ProjectileFX, &Self::Pointer,
              &Self::panicfire, &Self::PanicFireMult, &Self::FOVZoom, &Self::HideWhenZoom>()
      .nonNegative<&Self::ClipSize, &Self::Ammo, &Self::AmmoMax, &Self::FireRate, &Self::Distance>();
}

// The reach of the heads-up display's aim ray for melee and for guns.
constexpr float kMeleeAimRange = 2.5f;
constexpr float kGunAimRange = 100;

void FPSWeaponEquipment::Start() {
  reloading = false;
  if (!animator) animator = Ref<Animator>(GetComponentInChildren<Animator>());
  if (!audioSource) audioSource = Ref<AudioSource>(GetComponentInChildren<AudioSource>());
  character = Ref<CharacterSystem>(FindOnHolder<CharacterSystem>());
  fpsController = Ref<FPSController>(FindOnHolder<FPSController>());
  if (CharacterSystem* holder = character.get()) {
    holder->DamageSound = DamageSound;
    if (CharacterInventory* inventory = HolderInventory(); inventory && inventory->Pointer) Pointer = inventory->Pointer;
    holder->PrimaryWeaponDistance = Distance;
    holder->object().SendMessage("OnEquipChanged", {std::any(UsingType)});
  }
  if (FPSController* controller = fpsController.get()) controller->zooming = false;
  Hide(IsVisible);
  timeTemp = Now();
  if (Animator* a = animator.get()) animationSpeedTemp = a->speed;
}

// A check cut short by a deactivation would otherwise keep the gun silent for good.
void FPSWeaponEquipment::OnEnable() { AudioBool = false; }

CharacterInventory* FPSWeaponEquipment::HolderInventory() const {
  CharacterSystem* holder = character.get();
  return holder ? holder->inventory.get() : nullptr;
}

// A NumTag of -1 means that the stack carries no magazine count, and Ammo then keeps its present
// value. With an AmmoMax of 30, a tag of 12 loads 12 and a tag of 45 loads 30.
void FPSWeaponEquipment::SetCollectorSlot(Stack collector) {
  CollectorSlot = std::move(collector);
  // A saved or sent magazine never holds more than the gun does.
  if (CollectorSlot && CollectorSlot->NumTag != -1) Ammo = std::clamp(CollectorSlot->NumTag, 0, AmmoMax);
}

// ---- Firing.

void FPSWeaponEquipment::Trigger() {
  if (PassesGate(OnFire1, HoldFire, character.get() != nullptr, FireRate, timeTemp)) Shoot();
  OnFire1 = true;
}

void FPSWeaponEquipment::Trigger2() {
  if (FPSController* controller = fpsController.get()) controller->Zoom(FOVZoom, AimPosition);
  OnFire2 = true;
}

// AudioBool stays set during the wait, and Shoot starts no new check while it is, so a held
// trigger on an empty gun clicks at most once per 0.1 seconds. With cartridges left the flag is
// cleared without the wait.
Routine FPSWeaponEquipment::DryFireCheck() {
  if (Ammo == 0 && AmmoHave == 0) {
    PlayOnce(audioSource.get(), SoundNoclip);
    co_await WaitSeconds{0.1f};
  }
  AudioBool = false;
}

void FPSWeaponEquipment::Shoot() {
  if (!AudioBool) {
    AudioBool = true;
    StartCoroutine(DryFireCheck());
  }
  Animator* anim = animator.get();
  if (anim) anim->speed = AnimationSpeed;
  if (Ammo <= 0 && !InfinityAmmo) return;
  if (!OnAnimationEvent) OnAction();
  AttackSeenByAll(character.get(), UsingType);
  if (anim) anim->SetTrigger("shoot");
}

void FPSWeaponEquipment::OnAction() {
  if (Animator* anim = animator.get()) anim->speed = animationSpeedTemp;
  if (Ammo < 1 && !InfinityAmmo) return;
  if (Ammo > 0 && !InfinityAmmo) --Ammo;
  if (BulletNum == 0) BulletNum = 1;
  // The seed is all the shot sends of its spread: every peer and the hit draw from it alike.
  const auto seed = static_cast<uint8_t>(std::clamp(world().random.Range(0.0f, 255.0f), 0.0f, 255.0f));
  Transform& muzzle = MuzzlePoint ? *MuzzlePoint.get() : transform();
  Transform* pointer = Pointer.get();

  if (IsVisible) {
    if (SceneObject* flash = MuzzleFX.get())
      world().Destroy(world().Instantiate(*flash, muzzle.position(), muzzle.rotation(), &object()), 2);
    PlayOnce(audioSource.get(), SoundFire);
    if (SceneObject* tracer = ProjectileFX.get(); tracer && fpsController && pointer)
      for (const Vec3 direction : ShotSpread::Pellets(pointer->forward(), BulletNum, Spread, seed))
        world().Instantiate(*tracer, pointer->position() + direction * 5, Quat::LookRotation(direction));
  } else if (Ammo == 0 && AmmoHave == 0) {
    PlayOnce(audioSource.get(), SoundNoclip);
  }
  if (FPSController* controller = fpsController.get()) controller->kickPower = KickPower;
  CharacterSystem* holder = character.get();
  if (!holder || !pointer) return;
  // A held thing the catalogue does not list (a character's own hands) strikes with the
  // holder's own attack, which the server holds it to.
  if (ItemIndex < 0)
    holder->DoDamage(pointer->position(), pointer->forward(), 1, 0, seed, Damage, Distance, MaxPenetrate,
                     holder->NetID, holder->Team);
  else
    holder->DoDamageByItemIndex(pointer->position(), pointer->forward(), ItemIndex, seed);
}

// ---- Each frame.

void FPSWeaponEquipment::Update() {
  if (!reloading && Ammo < 1) Reload();
  Hide(IsVisible);
  if (FPSController* controller = fpsController.get()) {
    if (FPSCamera* head = controller->Head()) head->hideWhenScoping = HideWhenZoom;
    if (HideWhenZoom && controller->zooming) Hide(false);
  }
  if (!IsVisible) return;
  if (Animator* anim = animator.get(); anim && anim->hasController()) anim->SetInteger("shoot_type", UsingType);
  if (CharacterInventory* inventory = HolderInventory(); inventory && ItemUsed) AmmoHave = inventory->GetItemNum(ItemUsed.get());
  if (CollectorSlot) CollectorSlot->NumTag = Ammo;
  Info = InfinityAmmo ? "无限" : std::to_string(Ammo) + "/" + std::to_string(AmmoHave);
}

// ---- Reloading.

void FPSWeaponEquipment::Reload() {
  if (StartReloadStep()) reloading = true;
}

bool FPSWeaponEquipment::StartReloadStep() {
  if (Ammo >= AmmoMax || (Ammo <= 0 && AmmoHave <= 0)) return false;
  // The flag is still false on the first step only, so the sound opens a reload and is not
  // repeated by the steps that ReloadComplete chains on.
  if (!reloading) PlayOnce(audioSource.get(), SoundReload);
  CharacterInventory* inventory = HolderInventory();
  if (ItemUsed && !InfinityAmmo && inventory && inventory->GetItemNum(ItemUsed.get()) < 1) return false;
  if (Animator* anim = animator.get()) anim->SetTrigger("reloading");
  return true;
}

// The cartridges loaded are the ones the inventory gave up, counted when they are taken rather
// than from last frame's count; a step that finds the reserve empty ends the reload, so the gun
// can start another one once it has cartridges again.
void FPSWeaponEquipment::ReloadComplete() {
  // With ClipSize 10, AmmoMax 30 and Ammo 25, five fit. If the reserve holds 3, n drops to 3, Ammo
  // becomes 28 and AmmoHave 0, and the next step is refused for want of cartridges, which ends the
  // reload. The lower bound of 0 covers an Ammo above AmmoMax.
  int n = std::max(0, std::min(ClipSize, AmmoMax - Ammo));
  CharacterInventory* inventory = HolderInventory();
  if (inventory && ItemUsed && !InfinityAmmo) {
    const int have = inventory->GetItemNum(ItemUsed.get());
    if (have < 1) {
      reloading = false;
      return;
    }
    n = std::min(n, have);
    // When the inventory refuses the removal nothing is loaded, so cartridges are not made out of
    // nothing.
    if (n > 0 && !inventory->RemoveItem(ItemUsed.get(), n)) n = 0;
    AmmoHave = have - n;
  }
  Ammo += n;
  reloading = Ammo < AmmoMax && StartReloadStep();
  PlayOnce(audioSource.get(), SoundReloadComplete, 1);
}

}  // namespace norvo
