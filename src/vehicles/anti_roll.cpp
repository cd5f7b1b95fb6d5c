#include "vehicles/anti_roll.h"

#include "platform/engine/reflect.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_COMPONENT(AntiRoll, Component) { type.fields<&Self::WheelL, &Self::WheelR, &Self::antiRoll>(); }

float AntiRoll::Travel(const WheelCollider& wheel) {
  WheelHit hit;
  if (!wheel.GetGroundHit(hit) || wheel.suspensionDistance <= 0) return 1;
  return (-wheel.transform().InverseTransformPoint(hit.point).y - wheel.radius) / wheel.suspensionDistance;
}

void AntiRoll::FixedUpdate() {
  WheelCollider *left = WheelL.get(), *right = WheelR.get();
  Rigidbody* body = GetComponent<Rigidbody>();
  if (!left || !right || !body || body->isKinematic) return;
  const float force = (Travel(*left) - Travel(*right)) * antiRoll;
  if (left->isGrounded()) body->AddForceAtPosition(left->transform().up() * -force, left->transform().position());
  if (right->isGrounded()) body->AddForceAtPosition(right->transform().up() * force, right->transform().position());
}

}  // namespace norvo
