#pragma once
// A gun or melee weapon held in first person. The trigger fires (held or once per press, at most
// every FireRate), the second trigger aims through the controller's zoom, reloading loads the
// magazine from the holder's inventory by steps that the reload animation completes. A shot asks
// the holder to deal damage along the aim: every machine casts it again from the catalogue's
// numbers for this item and one seed, so all of them hit the same; the tracers drawn here are for
// the shooter's eyes only. The magazine travels with the inventory stack (its NumTag), so it
// survives switching items and saving.
#include <cstdint>
#include <vector>

#include "items/fps_item_equipment.h"
#include "platform/engine/routine.h"
#include "platform/math/vector.h"

namespace norvo {

class Animator;
class FPSController;
class ItemData;
class CharacterInventory;

class FPSWeaponEquipment : public FPSItemEquipment {
 public:
  bool CurtaDistancia = false;  // melee: the aim display reaches 2.5 instead of 100
  bool AudioBool = false;       // a dry-fire check is running
  Ref<CharacterSystem> character;       // the holder, found at start
  Ref<FPSController> fpsController;     // the holder's controller (players only), found at start
  float timeTemp = 0;                   // time of the last shot
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;
  Ref<ItemData> ItemUsed;   // ammunition taken from the inventory; none = needs none
  bool InfinityAmmo = false;
  int ClipSize = 30;        // cartridges loaded per reload step
  uint8_t BulletNum = 1;    // pellets per shot; 0 acts as 1
  int Ammo = 30;
  int AmmoMax = 30;
  int AmmoHave = 0;         // cartridges of ItemUsed in the inventory, refreshed each frame
  float AnimationSpeed = 1;
  bool OnAnimationEvent = false;  // the fire animation calls OnAction instead of the trigger
  int UsingType = 0;
  bool HoldFire = true;
  float FireRate = 0.09f;   // seconds between shots at least
  uint8_t Spread = 20;      // thousandths per axis
  uint8_t Damage = 10;
  float Force = 10;         // no operation reads it
  Vec2 KickPower;           // recoil handed to the controller on each shot
  Vec3 AimPosition{-0.082f, 0.06f, 0};
  uint8_t MaxPenetrate = 1;
  float Distance = 100;
  AudioClip SoundNoclip;
  AudioClip SoundFire;
  AudioClip SoundReload;
  AudioClip SoundReloadComplete;
  std::vector<AudioClip> DamageSound;  // handed to the holder
  Ref<SceneObject> MuzzleFX;           // template
  Ref<Transform> MuzzlePoint;          // the item itself when unset
  Ref<SceneObject> ProjectileFX;       // template of the visible tracer
  Ref<Transform> Pointer;              // the aim point, from the holder's inventory
  float panicfire = 0;                 // no operation reads it
  float PanicFireMult = 0.1f;          // no operation reads it
  float FOVZoom = 65;
  bool HideWhenZoom = false;           // scopes: the weapon is hidden while aiming
  float animationSpeedTemp = 1;
  bool reloading = false;

  void Start() override;
  void Update() override;
  void OnEnable() override;

  void Trigger() override;
  void Trigger2() override;
  void Reload() override;
  void ReloadComplete() override;
  void OnAction() override;
  // The inventory hands over the stack this gun stands for; its NumTag, when set, is the magazine.
  void SetCollectorSlot(Stack collector);

 private:
  void Shoot();
  // Whether a reload step started.
  bool StartReloadStep();
  CharacterInventory* HolderInventory() const;
  Routine DryFireCheck();
};

}  // namespace norvo
