#include "characters/orbit_camera.h"

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(OrbitCamera, Component) {
  type.fields<&Self::Target, &Self::distance, &Self::xSpeed, &Self::ySpeed, &Self::yMinLimit, &Self::yMaxLimit,
              &Self::distanceMin, &Self::distanceMax, &Self::x, &Self::y>()
      .methods<&Self::Aim>();
}

void OrbitCamera::Start() {
  // Signed, so a camera that starts tilted up is not read as tilted almost all the way round.
  Vec3 e = transform().eulerAngles();
  x = mathf::DeltaAngle(0, e.y);
  y = mathf::DeltaAngle(0, e.x);
}

void OrbitCamera::Aim(Vec2 direction) {
  x += direction.x * xSpeed * distance * 0.02f;
  y -= direction.y * ySpeed * 0.02f;
}

void OrbitCamera::LateUpdate() {
  SceneObject* target = Target.get();
  if (!target) return;
  y = mathf::Clamp(y, yMinLimit, yMaxLimit);
  Quat rotation = Quat::Euler(y, x, 0);
  transform().SetPositionAndRotation(rotation * Vec3(0, 0, -distance) + target->transform().position(), rotation);
}

}  // namespace norvo
