#pragma once
// What throwables, consumables and placeables share: a trigger gated like a gun's, that spends
// one unit of an item per action (unless InfinityAmmo or no ItemUsed), plays the holder's attack
// animation on every machine and runs the action at once or from the item's animation event.
#include "items/fps_item_equipment.h"

namespace norvo {

class Animator;
class CharacterInventory;
class FPSController;
class ItemData;

class FPSItemTool : public FPSItemEquipment {
 public:
  bool HoldFire = false;
  Ref<SceneObject> Item;     // template of what the action makes
  float FireRate = 0.1f;
  int UsingType = 0;
  Ref<ItemData> ItemUsed;    // spent per action; none = spends nothing
  bool InfinityAmmo = false;
  bool OnAnimationEvent = false;
  Ref<CharacterSystem> character;    // the holder, found at start
  Ref<FPSController> fpsController;  // found at start
  float timeTemp = 0;
  Ref<AudioSource> audioSource;
  Ref<Animator> animator;

  void Start() override;
  void Trigger() override;
  // The inventory check, the action (or its animation) and the holder's attack animation.
  virtual void Use();

 protected:
  // The primary (and, for throwables, secondary) trigger: acts when the gate lets the press through.
  void GatedUse(bool& held);
  CharacterInventory* HolderInventory() const;
  // The aim point of the holder's first-person camera.
  Transform* AimPoint() const;
  // One unit of ItemUsed out of the inventory, when the item spends any.
  void Spend();
};

}  // namespace norvo
