#include "world/door_frame.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/world.h"
#include "platform/replication/net_types.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(DoorFrame, NetworkBehaviour) {
  type.syncVar<&Self::IsOpen, &Self::OnDoorOpen>();
  type.fields<&Self::animator, &Self::Cooldown, &Self::DoorKey, &Self::audioSource, &Self::SoundOpen, &Self::Leaf,
              &Self::OpenAngle, &Self::SwingSpeed>()
      .nonNegative<&Self::Cooldown, &Self::SwingSpeed>()
      .methods<&Self::AccessDoor>();
}

void DoorFrame::Awake() {
  GetComponentUnlessSet(animator);
  GetComponentUnlessSet(audioSource);
  // A door that may not be used yet would count its first use as one within the cooldown.
  timeTemp = -Cooldown;
  if (SceneObject* leaf = Leaf.get()) *leafClosed_ = leaf->transform().localRotation();
}

void DoorFrame::OnStartClient() {
  if (!isServer()) OnDoorOpen(IsOpen);
}

void DoorFrame::AccessDoor(std::string key) {
  const auto now = static_cast<float>(world().time.time);
  if (!isServer() || key != DoorKey || !(now > timeTemp + Cooldown)) return;
  SetSyncVar<&DoorFrame::IsOpen>(!IsOpen);
  timeTemp = now;
}

void DoorFrame::OnDoorOpen(bool open) {
  SetSyncVar<&DoorFrame::IsOpen>(open);
  if (Animator* a = animator.get()) a->SetBool("IsOpen", open);
  if (AudioSource* source = audioSource.get(); source && SoundOpen) source->PlayOneShot(SoundOpen);
}

void DoorFrame::Update() {
  SceneObject* leaf = Leaf.get();
  if (!leaf) return;
  const float target = IsOpen ? OpenAngle : 0;
  float& angle = *leafAngle_;
  const float step = SwingSpeed * world().time.deltaTime;
  angle = std::abs(target - angle) <= step ? target : angle + std::copysign(step, target - angle);
  LeafSet& set = *leafSet_;
  const Quat now = leaf->transform().localRotation();
  // By their bits: what is set then is bit for bit what would be set again.
  if (set.made && std::bit_cast<uint32_t>(set.angle) == std::bit_cast<uint32_t>(angle) &&
      std::memcmp(&now, &set.rotation, sizeof now) == 0)
    return;
  leaf->transform().setLocalRotation(*leafClosed_ * Quat::Euler(0, angle, 0));
  set = {true, angle, leaf->transform().localRotation()};
}

}  // namespace norvo
