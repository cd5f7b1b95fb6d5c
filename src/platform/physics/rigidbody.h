#pragma once
// A rigid body on an object: the colliders on it and its children move as one, the physics
// step moves the object, and forces act through it. A kinematic body follows its object
// instead and pushes dynamic bodies out of its way.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/physics/physics_types.h"

namespace norvo {

using physics::ForceMode;

// Its data fields (mass, drag, angularDrag, useGravity, isKinematic) are physics::BodyTuning's.
class Rigidbody : public Component, public physics::BodyTuning {
 public:

  physics::BodyId id() const { return *id_; }

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second
  void setAngularVelocity(Vec3 w);
  // Centre of mass in the object's local space; setting it turns off the automatic one.
  Vec3 centerOfMass() const;
  void setCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  Vec3 GetPointVelocity(Vec3 worldPoint) const;
  bool IsSleeping() const;
  void WakeUp();

  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  void AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;

  // Pushes changed fields (mass, drag, ...) to the scene; the service calls it before each step.
  void Refresh();

 private:
  friend class PhysicsService;
  physics::BodySettings Settings() const;
  void AttachColliders();
  PerInstance<physics::BodyId> id_;
  PerInstance<physics::BodySettings> applied_;
  PerInstance<physics::Pose> written_;  // the object pose the last step wrote; another one is a teleport
  bool autoCenterOfMass_ = true;
  Vec3 centerOfMass_;
};

}  // namespace norvo
