#pragma once
// Drives the character motor straight from input until the full player control exists: the axes
// "Horizontal"/"Vertical" become the move direction relative to the character's yaw (at most
// length 1), "Jump" the jump button, and "Mouse X"/"Mouse Y" turn the character and tilt its
// camera while the pointer is locked. A click locks the pointer, Escape releases it.
#include "characters/character_motor.h"

namespace norvo {

class MotorInputDriver : public Component {
 public:
  float lookSensitivity = 2.0f;  // degrees per unit of mouse axis
  float pitchLimit = 80.0f;
  Ref<Transform> view;           // the camera that pitches; found among the children when empty
  Vec3 inputDirection;           // this frame's move input in the character's own space

  void Awake() override;
  void Update() override;
  // Called by a ladder each physics step the character is in it.
  void Climb(float speed);

 private:
  PerInstance<float> pitch_;
};

}  // namespace norvo
