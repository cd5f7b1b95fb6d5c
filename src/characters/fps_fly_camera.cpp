/*
 * Flies its object with the move axes, along the facing the previous frame left, then adds the
 * mouse axes to a stored yaw and pitch and rebuilds the local rotation from those two angles.
 */
#include "characters/fps_fly_camera.h"

#include "characters/look_angles.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"

namespace norvo {

NORVO_COMPONENT(FPSFlyCamera, Component) {
  type.fields<&Self::Speed, &Self::sensitivityX, &Self::sensitivityY, &Self::minimumX, &Self::maximumX,
              &Self::minimumY, &Self::maximumY>();
}

void FPSFlyCamera::Start() { originalRotation = transform().localRotation(); }

void FPSFlyCamera::Update() {
  InputService& input = world().service<InputService>();
  speedmult = input.GetKey(KeyCode::LeftShift) ? 2 : 1;
  const float step = Speed * speedmult * world().time.deltaTime;
  Transform& t = transform();
  t.setPosition(t.position() + t.forward() * (input.GetAxis("Vertical") * step) +
                t.right() * (input.GetAxis("Horizontal") * step));
  rotationX += input.GetAxis("Mouse X") * sensitivityX;
  rotationY += input.GetAxis("Mouse Y") * sensitivityY;
  // The yaw restarts at exactly 0 and drops the excess: 350 plus a turn of 15 gives 365, which
  // becomes 0, not 5.
  if (FullTurn(rotationX)) rotationX = 0;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  t.setLocalRotation(Quat::AngleAxis(rotationX, Vec3::up()) * Quat::AngleAxis(rotationY, Vec3::left()));
}

}  // namespace norvo
