#pragma once
// The space a level is played in. What leaves it is handled as a fall out of the level: a thing
// with hit points dies (the server's call), any other moving body is put back on the ground
// inside, and a log line names it. A level states its box, or leaves it empty ([0, 0, 0] to
// [0, 0, 0]) for the box of its terrain: its terrain colliders' extent widened by Margin, from
// FallDepth below their lowest point up.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class WorldBounds : public Component {
 public:
  Vec3 min;
  Vec3 max;
  float Margin = 10;           // metres beyond the terrain's edges, for a box that follows it
  float FallDepth = 30;        // metres below its lowest point
  float CheckInterval = 0.5f;  // seconds between two looks at everything that moves

  // The box in force: the stated one, else the terrain's; false while there is neither.
  bool Box(Vec3& lo, Vec3& hi) const;
  void CheckData(DataContext& data) const;
  void Update() override;

 private:
  void bringBack();
  Vec3 placeInside(Vec3 p, Vec3 lo, Vec3 hi) const;
  PerInstance<double> nextCheck_;
};

}  // namespace norvo
