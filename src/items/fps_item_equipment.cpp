/*
 * Supplies the defaults and helpers shared by held items: trigger flags that record press and
 * release, the gate that limits how often an action runs, and guarded calls for sound and attack
 * animation.
 */
#include "items/fps_item_equipment.h"

#include "characters/character_system.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_COMPONENT(FPSItemEquipment, Component) {
  type.fields<&Self::Info, &Self::IsVisible>()
      .methods<&Self::Trigger, &Self::Trigger2, &Self::OnTriggerRelease, &Self::OnTrigger2Release, &Self::Reload,
               &Self::ReloadComplete, &Self::OnAction, &Self::Hide, &Self::SetItemID>();
}

void FPSItemEquipment::Trigger() { OnFire1 = true; }
void FPSItemEquipment::Trigger2() { OnFire2 = true; }
void FPSItemEquipment::OnTriggerRelease() { OnFire1 = false; }
void FPSItemEquipment::OnTrigger2Release() { OnFire2 = false; }

// The argument is the wanted visibility: true shows the renderers, false hides them.
void FPSItemEquipment::Hide(bool visible) {
  for (Renderer* r : object().GetComponentsInChildren<Renderer>(true)) r->SetEnabled(visible);
}

float FPSItemEquipment::Now() const { return static_cast<float>(world().time.time); }

bool FPSItemEquipment::PassesGate(bool alreadyHeld, bool holdFire, bool ready, float fireRate,
                                  float& lastAction) const {
  if (!holdFire && alreadyHeld) return false;
  if (!ready || Now() <= lastAction + fireRate) return false;
  lastAction = Now();
  return true;
}

void FPSItemEquipment::PlayOnce(AudioSource* source, const AudioClip& clip, float volume) {
  if (source && clip && source->isActiveAndEnabled()) source->PlayOneShot(clip, volume);
}

void FPSItemEquipment::AttackSeenByAll(CharacterSystem* holder, int usingType) {
  if (!holder) return;
  holder->AttackAnimation(usingType);
  holder->AttackAnimation();
}

}  // namespace norvo
