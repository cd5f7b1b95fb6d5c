/*
 * Passes an FPSController's forward input to its own Climb while its collider stays in the
 * trigger; other colliders are ignored.
 */
#include "world/ladder.h"

#include "characters/fps_controller.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"

namespace norvo {

NORVO_COMPONENT(Ladder, Component) {}

void Ladder::OnTriggerStay(Collider& other) {
  if (auto* climber = other.GetComponent<FPSController>()) climber->Climb(climber->inputDirection.z);
}

}  // namespace norvo
