#pragma once
// A wheel of the Rigidbody on its object or a parent: a suspension ray with spring and damper
// down the object's -Y, and a tyre driven by motor and brake torque and steered about the
// object's up. The object's +Z is the rolling direction. Values set here reach the body at
// the next physics step; rpm, grounding and the ground hit are as of the last one.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/physics/physics_types.h"

namespace norvo {

class Collider;
class Rigidbody;

struct WheelHit {
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float force = 0;         // suspension force, newtons
  float forwardSlip = 0;   // tread speed minus ground speed, units per second
  float sidewaysSlip = 0;  // sideways ground speed, units per second
};

// Its suspension and tyre fields (radius, mass, suspensionDistance, spring, damper,
// targetPosition, forwardFriction, sidewaysFriction) are physics::WheelTuning's.
class WheelCollider : public Component, public physics::WheelTuning {
 public:
  Vec3 center;                  // in the object's local space
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;

  float rpm() const;
  bool isGrounded() const;
  // False while off the ground.
  bool GetGroundHit(WheelHit& hit) const;
  // Where the wheel is drawn: on its suspension, steered and spun.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  // Before each step: joins its body when there is one and hands over the current values.
  void Sync();

 private:
  physics::WheelState State() const;
  PerInstance<physics::WheelId> id_;
  PerInstance<physics::BodyId> body_;
};

}  // namespace norvo
