#pragma once
// Look angles in degrees, shared by the player's controller and the stand-alone look components:
// a yaw that has gone a full turn starts again from 0, and a limit clamp that first brings an
// angle past a full turn back by one turn.
#include "platform/math/mathf.h"

namespace norvo {

inline bool FullTurn(float yaw) { return yaw >= 360 || yaw <= -360; }

inline float ClampAngle(float angle, float min, float max) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return mathf::Clamp(angle, min, max);
}

}  // namespace norvo
