#pragma once
// What a character's own parts ask of the seat it may sit in: its control drives from a driver's
// seat and leaves on the leave control, and its death or revival puts it back on foot. The
// vehicles' character driver implements it; a character without one walks only.
#include "platform/math/vector.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class VehicleDriving : public NetworkBehaviour {
 public:
  // Seated where input drives the vehicle.
  virtual bool InDriverSeat() const = 0;
  // The owner's driving input of this frame, steering (x) and throttle (y); brake held or not.
  virtual void Drive(Vec2 input, bool brake) = 0;
  // The owner asks to leave its vehicle.
  virtual void OutVehicle() = 0;
  // Back on foot on this machine alone.
  virtual void NoVehicle() = 0;
};

}  // namespace norvo
