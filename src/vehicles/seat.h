#pragma once
// A place to sit inside a vehicle. The vehicle's seat list says who sits where; each frame every
// machine puts that passenger on its seat, and a seat found empty lets go of whoever it held.
#include <string>

#include "characters/player_view.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterDriver;
class Vehicle;

class Seat : public Component {
 public:
  Ref<Vehicle> VehicleRoot;  // the vehicle on the topmost ancestor when not set
  std::string SeatID = "S1";
  std::string CharacterID;
  int PassengerID = -1;      // network instance id of the passenger; -1 = empty
  bool IsDriver = false;     // input from this seat drives the vehicle
  bool Active = false;
  Ref<CharacterDriver> passenger;
  PlayerViewType ForceView = PlayerViewType::None;  // the seated player's view; None leaves it alone
  bool FixRotation = false;  // the passenger faces where the seat faces
  float ViewDistance = 30;   // orbit distance of the seated player's free view

  void Awake() override;

  // Every driver under the seat, and the passenger it knew, back on foot.
  void CleanSeat();
  void CheckSeat();
};

}  // namespace norvo
