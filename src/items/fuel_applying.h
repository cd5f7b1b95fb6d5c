#pragma once
// The effect a used fuel can leaves: the nearest car within MinDistance gets FuelPlus
// ("ApplyFuel"). A car's fuel is the server's, so a client's can asks the server, which refuels
// from where it holds the character and what it knows is in its hand.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class FuelApplying : public Component {
 public:
  float FuelPlus = 100;
  float MinDistance = 2;

  void Start() override;

  // Server: "ApplyFuel" with `fuel` to whatever answers it nearest to `at` (world space), closer
  // than `minDistance`; false when nothing is that close.
  static bool RefuelNearest(World& world, Vec3 at, float fuel, float minDistance);
};

}  // namespace norvo
