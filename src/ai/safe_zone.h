#pragma once
// Where the brains learn the safe zone of the match being played, which is decided above them:
// the match manager plugs itself in while it exists. Without one, or before its zone has a size,
// there is no zone and enemies patrol round where they started.
#include "core/plugged_calls.h"
#include "platform/math/vector.h"

namespace norvo {

class SafeZone : public PluggedCalls<SafeZone> {
 public:
  virtual ~SafeZone() = default;
  // The current safe area: its centre and its radius across the ground.
  virtual Vec3 SafeCentre() const = 0;
  virtual float SafeRadius() const = 0;
};

}  // namespace norvo
