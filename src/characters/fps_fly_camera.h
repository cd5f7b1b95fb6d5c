#pragma once
// A free-flying look-around camera: the move axes fly it along where it faces, Left Shift doubles
// the speed, and the mouse turns it.
#include "platform/engine/component.h"
#include "platform/math/quaternion.h"

namespace norvo {

class FPSFlyCamera : public Component {
 public:
  float Speed = 100;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  float rotationX = 0;
  float rotationY = 0;
  Quat originalRotation;  // local rotation at start; the flight turns from straight ahead
  float speedmult = 1;

  void Start() override;
  void Update() override;
};

}  // namespace norvo
