#pragma once
// A character's way into vehicles. The owner asks the server for a seat, sends its driving input
// from a driver's seat and asks to leave; the server checks each request against what it holds
// itself (a living, unseated character within reach of a vehicle; finite input from a driver's
// seat) and answers every machine. Seating itself travels in the vehicle's seat list.
#include "characters/vehicle_driving.h"
#include "vehicles/server_step.h"

namespace norvo {

class CharacterSystem;
class Seat;
class Vehicle;

class CharacterDriver : public VehicleDriving {
 public:
  Ref<Seat> DrivingSeat;
  Ref<CharacterSystem> character;  // found at creation when not set
  Ref<Vehicle> CurrentVehicle;
  bool NeedParachute = false;      // leaving needs a parachute: the vehicle's, copied each frame

  void Awake() override;

  bool InDriverSeat() const override;
  void Drive(Vec2 input, bool brake) override;
  void OutVehicle() override;
  void NoVehicle() override;
  // Server: a vehicle the character used, or the match, offers it a seat.
  void PickupCarCallback(Ref<Vehicle> car);

  void CmdRequstToGetCar(int carid);
  void CmdDrive(Vec2 input, bool brake);
  void CmdOutVehicle();
  void RpcCarCallback(int carid, int driverid, int seatid);
  void RpcOutVehicle();

 private:
  // Why the server refuses this character a seat in `car` now, or empty when it may sit.
  std::string RefusalToBoard(const Vehicle& car) const;
  // Off the seat to the ground beside it, on the side of the vehicle the seat is on.
  void StepOut();

  ServerStep seating_;  // the server offers a seat itself
};

}  // namespace norvo
