#include "vehicles/seat.h"

#include <vector>

#include "platform/engine/reflect.h"
#include "vehicles/character_driver.h"
#include "vehicles/vehicle.h"

namespace norvo {

NORVO_COMPONENT(Seat, Component) {
  type.fields<&Self::VehicleRoot, &Self::SeatID, &Self::CharacterID, &Self::PassengerID, &Self::IsDriver,
              &Self::Active, &Self::ForceView, &Self::FixRotation, &Self::ViewDistance>()
      .nonNegative<&Self::ViewDistance>()
      .methods<&Self::CleanSeat, &Self::CheckSeat>();
}

void Seat::Awake() {
  if (!VehicleRoot) VehicleRoot = Ref<Vehicle>(transform().root().object().GetComponent<Vehicle>());
}

void Seat::CleanSeat() {
  for (CharacterDriver* d : object().GetComponentsInChildren<CharacterDriver>(true)) {
    if (d->transform().parent()) d->NoVehicle();
    d->transform().SetParent(nullptr);
    d->DrivingSeat = {};
  }
  if (CharacterDriver* p = passenger.get()) {
    p->NoVehicle();
    passenger = {};
  }
}

void Seat::CheckSeat() {
  if (transform().childCount() > 0) return;
  Active = false;
  passenger = {};
}

}  // namespace norvo
