#pragma once
// The drivable ground vehicle. The server hands the driver's latest input to the car's wheel
// physics every frame until the next input arrives, and runs the engine while someone sits in it.
#include "vehicles/vehicle.h"

namespace norvo {

class CarControl;

class Car : public Vehicle {
 public:
  Ref<CarControl> car;  // found at creation when not set
  Vec2 inputTemp;       // the driver's latest input: steering (x), throttle (y)
  bool brakeTemp = false;

  void Awake() override;
  void Update() override;
  void Drive(Vec2 input, bool brake) override;
};

}  // namespace norvo
