#include "characters/character_animation.h"

#include <cmath>

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/math/mathf.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(CharacterAnimation, NetworkBehaviour) {
  type.fields<&Self::animator, &Self::headCamera, &Self::character>();
  type.syncVars<&Self::cameraRotationSync>();
}

void CharacterAnimation::Start() {
  GetComponentUnlessSet(animator);
  GetComponentUnlessSet(character);
  if (!headCamera)
    if (FPSCamera* head = GetComponentInChildren<FPSCamera>()) headCamera = Ref<Transform>(&head->transform());
}

// The head's pitch in (-180, 180], plus the body state's chest offset.
float CharacterAnimation::LocalPitch() const {
  const Transform* head = headCamera.get();
  // An x angle of 350 reads as -10, so a look just across the zero line stays a small bend.
  float pitch = head ? mathf::DeltaAngle(0, head->localRotation().eulerAngles().x) : 0;
  // Update checks `character` before it calls this, so it is dereferenced here without a test.
  const CharacterSystem& c = *character.get();
  if (c.MovementIndex < c.MovementPreset.size()) pitch += c.MovementPreset[c.MovementIndex].UpperChestOffset;
  return pitch;
}

void CharacterAnimation::Update() {
  CharacterSystem* c = character.get();
  if (!animator || !c) return;
  if (isLocalPlayer()) {
    UpperBodyRotation = Quat::Euler(0, 0, -LocalPitch());
    return;
  }
  const float now = static_cast<float>(world().time.time);
  const float t = latencyTime > 0 ? mathf::Clamp01((now - timeLastTrip) / latencyTime) : 1.0f;
  const Vec3 euler = UpperBodyRotation.eulerAngles();
  UpperBodyRotation = Slerp(UpperBodyRotation, Quat::Euler(euler.x, euler.y, -cameraRotationSync), t);
}

void CharacterAnimation::OnAnimatorIK(int /*layer*/) {
  if (Animator* a = animator.get()) a->SetBoneLocalRotation(kUpperChest, UpperBodyRotation);
}

float CharacterAnimation::SentPitch() const {
  return character.get() && isLocalPlayer() ? LocalPitch() : cameraRotationSync;
}

void CharacterAnimation::CmdCameraUpdate(float camRotaion) {
  if (std::isfinite(camRotaion)) relayedPitch_ = camRotaion;
}

void CharacterAnimation::RpcRotation(float camRotaion) {
  const float now = static_cast<float>(world().time.time);
  latencyTime = now - timeLastTrip;
  timeLastTrip = now;
  // Stored without marking it changed, like the transform it rides with: a joining client reads it
  // with the whole state, and marked it would travel a second time, on the reliable channel.
  cameraRotationSync = camRotaion;
}

}  // namespace norvo
