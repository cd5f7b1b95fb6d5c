#include "vehicles/car.h"

#include "platform/engine/reflect.h"
#include "vehicles/car_control.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(Car, Vehicle) { type.fields<&Self::car>(); }

void Car::Awake() {
  Vehicle::Awake();
  GetComponentUnlessSet(car);
}

void Car::Drive(Vec2 input, bool brake) {
  brakeTemp = brake;
  inputTemp = input;
  incontrol = input.x != 0 || input.y != 0 || brake;
}

void Car::Update() {
  if (CarControl* control = car.get(); control && isServer()) {
    if (incontrol) control->Controller(inputTemp, brakeTemp);
    control->StartEngine(hasDriver);
  }
  UpdateFunction();
}

}  // namespace norvo
