#pragma once
// An anti-roll bar between the two wheels of an axle: when one side's suspension is compressed
// more than the other's, the body is pushed down on the light side and up on the loaded one,
// so the car leans less in a turn.
#include "platform/engine/component.h"
#include "platform/physics/wheel_collider.h"

namespace norvo {

class AntiRoll : public Component {
 public:
  Ref<WheelCollider> WheelL, WheelR;
  float antiRoll = 5000;  // newtons at a full difference of travel

  void FixedUpdate() override;
  // How far the wheel hangs out along its travel: 0 fully compressed, 1 off the ground.
  static float Travel(const WheelCollider& wheel);
};

}  // namespace norvo
