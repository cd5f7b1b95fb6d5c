#pragma once
// On the in-hand sticker of a bot, where the inventory says "OnAttached": the gun a bot holds
// never runs dry, shows no first-person view and makes no first-person sound. Its shots are
// still the gun's, at its fire rate, checked by the server like any other.
#include "platform/engine/component.h"

namespace norvo {

class FPSWeaponEquipment;

class AIWeapon : public Component {
 public:
  Ref<FPSWeaponEquipment> EquippedWeapon;  // the gun last attached

  void OnAttached(Ref<SceneObject> item);
};

}  // namespace norvo
