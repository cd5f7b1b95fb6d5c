/*
 * Turns a spectator camera toward a point, which a followed object can renew each frame. Update
 * first lets Follow refresh the point, then turns the camera and places it at the offset. The two
 * LookingAt calls choose the target; Active toggles just the camera and listener.
 */
#include "characters/spectre_camera.h"

#include "characters/ragdoll_replace.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"

namespace norvo {

NORVO_COMPONENT(SpectreCamera, Component) {
  type.fields<&Self::LookAtPosition, &Self::PositionOffset, &Self::LookAtObject, &Self::useragdoll,
              &Self::lookAtSomething, &Self::audioList>()
      .methods<&Self::Active, &Self::LookingAt>();
}

// Rate, per second, at which the camera turns toward what it looks at.
constexpr float kTurnRate = 10;

void SpectreCamera::Start() {
  LookAtPosition = transform().forward() * 10;
  GetComponentUnlessSet(audioList);
}

void SpectreCamera::Follow(const SceneObject& object) {
  // Stays set once a ragdoll is seen, because RagdollReplace destroys itself when the body rests.
  // The point then keeps the root's last position instead of jumping to the object's own.
  if (!useragdoll && object.GetComponent<RagdollReplace>()) useragdoll = true;
  if (!useragdoll) {
    LookAtPosition = object.transform().position();
    return;
  }
  if (auto* ragdoll = object.GetComponent<RagdollReplace>())
    if (SceneObject* root = ragdoll->RootRagdoll.get()) LookAtPosition = root->transform().position();
}

void SpectreCamera::Update() {
  if (SceneObject* object = LookAtObject.get()) Follow(*object);
  if (!lookAtSomething) return;
  Transform& t = transform();
  Quat look = Quat::LookRotation(LookAtPosition - t.position());
  // At a 0.02 s frame this covers 0.02 * 10 = 0.2 of the remaining turn.
  t.setRotation(Slerp(t.rotation(), look, world().time.deltaTime * kTurnRate));
  t.setPosition(LookAtPosition + PositionOffset);
}

void SpectreCamera::Active(bool active) {
  if (Camera* camera = GetComponent<Camera>()) camera->SetEnabled(active);
  // The spectator hears from where it watches, and stops when it stops watching.
  if (AudioListener* listener = audioList.get()) listener->SetEnabled(active);
}

void SpectreCamera::LookingAt(Vec3 position) {
  LookAtPosition = position;
  // Dropped, or the next Follow would overwrite the given point.
  LookAtObject = {};
  lookAtSomething = true;
}

void SpectreCamera::LookingAtObject(SceneObject* object) {
  LookAtObject = Ref<SceneObject>(object);
  // Each new object is judged afresh.
  useragdoll = false;
  lookAtSomething = object != nullptr;
}

}  // namespace norvo
