#pragma once
// A straight mover, such as a tracer: flies forward at `Speed` and is gone after `lifeTime`.
#include "platform/engine/component.h"

namespace norvo {

class ProjectileMove : public Component {
 public:
  float Speed = 100;    // units per second
  float lifeTime = 1;   // seconds

  void Start() override;
  void Update() override;
};

}  // namespace norvo
