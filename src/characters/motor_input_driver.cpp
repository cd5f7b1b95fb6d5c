/*
 * Each frame hands the motor beside it a world-space move direction and the jump button, then
 * turns the body by yaw and the view by pitch.
 */
#include "characters/motor_input_driver.h"

#include "platform/engine/reflect.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace norvo {

NORVO_COMPONENT(MotorInputDriver, Component) {
  type.fields<&Self::lookSensitivity, &Self::pitchLimit, &Self::view>()
      .methods<&Self::Climb>();
}

void MotorInputDriver::Awake() {
  if (!view)
    if (auto* camera = GetComponentInChildren<Camera>(true)) view = Ref<Transform>(&camera->transform());
}

void MotorInputDriver::Update() {
  auto* motor = GetComponent<CharacterMotor>();
  if (!motor) return;
  // Keeps diagonals from being faster: both axes at 1 have length 1.41 and are cut to about 0.71
  // each.
  inputDirection = ClampMagnitude({Input::GetAxis("Horizontal"), 0, Input::GetAxis("Vertical")}, 1.0f);
  // Only the yaw is taken, so a tilted body does not steer the movement up or down.
  Quat yaw = Quat::Euler(0, transform().eulerAngles().y, 0);
  motor->inputMoveDirection = yaw * inputDirection;
  motor->inputJump = Input::GetButton("Jump");

  // A click takes the pointer for looking around; Escape gives it back.
  if (Input::GetMouseButtonDown(0)) Input::SetCursorLocked(true);
  if (Input::GetKeyDown(KeyCode::Escape)) Input::SetCursorLocked(false);

  if (Input::cursorLocked()) {
    transform().Rotate({0, Input::GetAxis("Mouse X") * lookSensitivity, 0});
    *pitch_ = mathf::Clamp(*pitch_ - Input::GetAxis("Mouse Y") * lookSensitivity, -pitchLimit, pitchLimit);
    // Pitch goes to the view alone, which leaves the body upright.
    if (Transform* v = view.get()) v->setLocalRotation(Quat::Euler(*pitch_, 0, 0));
  }
}

void MotorInputDriver::Climb(float speed) {
  if (auto* motor = GetComponent<CharacterMotor>()) motor->Climb(speed);
}

}  // namespace norvo
