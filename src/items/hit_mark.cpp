/*
 * Turns a hit message into damage, a hit marker and an impact effect. OnHit sends the damage
 * through DamageThrough to the DamageManager, while OnHitTest leaves that step out; both end in
 * ParticleFX, which plays even when there is no DamageManager to hurt.
 */
#include "items/hit_mark.h"

#include <algorithm>
#include <cmath>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/crosshair.h"
#include "items/fps_item_equipment.h"
#include "items/item_equipment.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(HitMark, Component) {
  type.fields<&Self::DamageManage, &Self::Armor, &Self::HitFX, &Self::DamageMult, &Self::HitboxPhysicLayer>()
      .nonNegative<&Self::DamageMult>()
      .methods<&Self::OnHit, &Self::OnHitTest, &Self::ParticleFX>();
}

void HitMark::Awake() { object().setLayer(HitboxPhysicLayer); }

void HitMark::Start() {
  // A manager that is already set is kept, so a hit box can report to something other than its
  // root.
  if (!DamageManage) DamageManage = Ref<DamageManager>(transform().root().object().GetComponent<DamageManager>());
}

// Armor 0.25, multiplier 2 and damage 50 give 0.75 * 2 * 50 = 75. Damage 200 with multiplier 2 and
// no armour would be 400 and is held at 255, the most the return type can carry.
uint8_t HitMark::DamageThrough(uint8_t damage) const {
  double share = 1;
  if (const ItemSticker* sticker = Armor.get())
    if (const ItemEquipment* worn = sticker->GetEquipped()) share = std::clamp(1.0 - worn->Armor, 0.0, 1.0);
  // Armour and multipliers are written as decimals that binary floats only approach (0.7 is
  // 0.69999…): a product that is whole in decimal must not lose a point to truncation.
  constexpr double kDecimalSlack = 1e-4;
  // With multiplier 0.7 and damage 10 the bare product falls just short of 7 and would floor to 6;
  // the slack lifts it over.
  const double product = share * DamageMult * damage + kDecimalSlack;
  return static_cast<uint8_t>(std::clamp(std::floor(product), 0.0, 255.0));
}

void HitMark::OnHit(DamagePackage pack) {
  if (DamageManager* thing = DamageManage.get()) {
    thing->ApplyDamage(DamageThrough(pack.Damage), pack.Direction, pack.ID, pack.Team);
    ShowHitMarker(pack.ID);
  }
  ParticleFX(pack.Position, pack.Normal);
}

void HitMark::OnHitTest(DamagePackage pack) {
  if (DamageManage) ShowHitMarker(pack.ID);
  ParticleFX(pack.Position, pack.Normal);
}

void HitMark::ShowHitMarker(int attackerID) {
  const GameManager* game = Norvo::Of(world()).gameManager.get();
  // The test for -1 comes first so that a hit whose attacker ID is -1 does not match a machine
  // whose own ID is also -1.
  if (!game || game->PlayerNetID == -1 || game->PlayerNetID != attackerID) return;
  const CharacterSystem* me = LocalPlayerCharacter(world());
  const CharacterInventory* inventory = me ? me->inventory.get() : nullptr;
  const FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  if (Crosshair* crosshair = held ? held->GetComponentInChildren<Crosshair>(true) : nullptr) crosshair->Hit();
}

void HitMark::ParticleFX(Vec3 position, Vec3 normal) {
  SceneObject* effect = HitFX.get();
  if (!effect) return;
  // A zero normal gives no direction to look along, so the effect then keeps the identity
  // rotation.
  const Quat facing = normal.sqrMagnitude() > 0 ? Quat::LookRotation(normal) : Quat::identity();
  world().Destroy(world().Instantiate(*effect, position, facing), kEffectLifetime);
}

}  // namespace norvo
