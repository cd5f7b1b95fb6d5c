#include "ai/ai_weapon.h"

#include "items/fps_weapon_equipment.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(AIWeapon, Component) { type.methods<&Self::OnAttached>(); }

void AIWeapon::OnAttached(Ref<SceneObject> item) {
  SceneObject* attached = item.get();
  FPSWeaponEquipment* gun = attached ? attached->GetComponent<FPSWeaponEquipment>() : nullptr;
  EquippedWeapon = Ref<FPSWeaponEquipment>(gun);
  if (!gun) return;
  gun->InfinityAmmo = true;
  gun->IsVisible = false;
  // The gun finds its source only when it starts, which is after this.
  AudioSource* source = gun->audioSource ? gun->audioSource.get() : attached->GetComponentInChildren<AudioSource>(true);
  if (source) source->SetEnabled(false);
}

}  // namespace norvo
