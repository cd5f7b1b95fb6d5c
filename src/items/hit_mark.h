#pragma once
// A hit box of a damageable thing: a collider on one body part that hears the hits of shots,
// sweeps and blasts, scales them by the part and by the armour worn over it, and passes them on
// to the thing it belongs to. Every peer hears the same hits and shows the same impacts; the
// thing itself applies damage only on the server. The hit marker shows on the shooter's machine.
#include <cstdint>

#include "characters/damage_manager.h"
#include "characters/damage_package.h"
#include "platform/engine/component.h"

namespace norvo {

class ItemSticker;

class HitMark : public Component {
 public:
  Ref<DamageManager> DamageManage;  // the thing on the root object, found at start
  Ref<ItemSticker> Armor;           // whose worn item protects this part
  Ref<SceneObject> HitFX;           // impact effect template
  float DamageMult = 1;             // body-part multiplier
  int HitboxPhysicLayer = 8;        // the layer the hit box is put on at creation

  void Awake() override;
  void Start() override;

  void OnHit(DamagePackage pack);
  // Impact and hit marker only: what is shown for a hit that deals nothing.
  void OnHitTest(DamagePackage pack);
  // A copy of HitFX at `position`, its forward along `normal`, gone 3 seconds later.
  void ParticleFX(Vec3 position, Vec3 normal);

  // The damage `damage` does through this part: multiplier and armour applied in floating
  // point, the armour's share kept within [0, 1], the result within [0, 255].
  uint8_t DamageThrough(uint8_t damage) const;

  static constexpr float kEffectLifetime = 3;

 private:
  void ShowHitMarker(int attackerID);
};

}  // namespace norvo
