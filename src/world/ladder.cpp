#include "world/ladder.h"

#include "characters/motor_input_driver.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace norvo {

NORVO_COMPONENT(Ladder, Component) {}

void Ladder::OnTriggerStay(Collider& other) {
  if (auto* climber = other.GetComponent<MotorInputDriver>()) climber->Climb(climber->inputDirection.z);
}

}  // namespace norvo
