#pragma once
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

// Moves its object back and forth between its start and start + offset (a moving platform).
class PingPongMover : public Component {
 public:
  Vec3 offset{10, 0, 0};
  float speed = 1;  // units per second

  void Start() override;
  void FixedUpdate() override;

 private:
  PerInstance<Vec3> origin_;
  PerInstance<float> travelled_;
};

}  // namespace norvo
