#pragma once
// A camera circling its target at a distance: look input turns it round (x) and tilts it (y,
// limited), and it keeps looking at the target from behind. The free view of a character.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class OrbitCamera : public Component {
 public:
  Ref<SceneObject> Target;
  float distance = 5;
  float xSpeed = 120;
  float ySpeed = 120;
  float yMinLimit = -20;
  float yMaxLimit = 80;
  float distanceMin = 0.5f;  // not used
  float distanceMax = 15;    // not used
  float x = 0;               // degrees round the target
  float y = 0;               // degrees of tilt

  void Start() override;
  void LateUpdate() override;

  void Aim(Vec2 direction);
};

}  // namespace norvo
