#pragma once
// A wheel's model: it sits where its collider's suspension puts it, turns with the steering and
// spins with the wheel; a tyre sliding sideways leaves skid marks.
#include "platform/engine/component.h"
#include "platform/physics/wheel_collider.h"

namespace norvo {

class WheelAlignment : public Component {
 public:
  Ref<WheelCollider> CorrespondingCollider;
  Ref<SceneObject> SlipPrefab;  // template of a skid mark
  float RotationValue = 0;      // spin angle, degrees

  void Update() override;
};

}  // namespace norvo
