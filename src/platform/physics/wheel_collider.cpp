#include "platform/physics/wheel_collider.h"

#include "platform/engine/reflect.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_COMPONENT(WheelCollider, Component) {
  type.fields<&Self::center, &Self::radius, &Self::mass, &Self::suspensionDistance, &Self::spring, &Self::damper,
              &Self::targetPosition, &Self::forwardFriction, &Self::sidewaysFriction, &Self::motorTorque,
              &Self::brakeTorque, &Self::steerAngle>()
      .nonNegative<&Self::radius, &Self::mass, &Self::suspensionDistance>();
}

// A disabled or inactive body counts as none, so the next Sync takes the wheel out of the scene.
Rigidbody* WheelCollider::attachedRigidbody() const {
  Rigidbody* b = object().GetComponentInParent<Rigidbody>();
  return b && b->isActiveAndEnabled() ? b : nullptr;
}

void WheelCollider::OnEnable() {
  world().service<PhysicsService>().Add(*this);
  Sync();
}

void WheelCollider::OnDisable() {
  world().service<PhysicsService>().Remove(*this);
  // The id is reset after the destroy, so GetWorldPose falls back to the transform and a later
  // Sync creates a new wheel even if the body is the same.
  world().service<PhysicsService>().scene().DestroyWheel(*id_);
  *id_ = physics::WheelId::None;
}

void WheelCollider::Sync() {
  physics::PhysicsScene& scene = world().service<PhysicsService>().scene();
  Rigidbody* body = attachedRigidbody();
  physics::BodyId bodyId = body ? body->id() : physics::BodyId::None;
  // A wheel belongs to the body it was created on, so a change of body means destroying it and
  // starting again.
  if (bodyId != *body_) {
    scene.DestroyWheel(*id_);
    *id_ = physics::WheelId::None;
    *body_ = bodyId;
  }
  if (bodyId == physics::BodyId::None) return;
  const Transform& bt = body->transform();
  Quat inverse = bt.rotation().inverse();
  // The pose is relative to the body: with an unrotated body at (10, 0, 0), a wheel centre at
  // world (11, 0, 2) becomes (1, 0, 2).
  const physics::WheelSettings s{
      {*this}, bodyId, inverse * (transform().TransformPoint(center) - bt.position()), inverse * transform().rotation()};
  if (*id_ == physics::WheelId::None)
    *id_ = scene.CreateWheel(s);
  else
    scene.SetWheelSettings(*id_, s);
  scene.SetWheelMotorTorque(*id_, motorTorque);
  scene.SetWheelBrakeTorque(*id_, brakeTorque);
  scene.SetWheelSteerAngle(*id_, steerAngle);
}

physics::WheelState WheelCollider::State() const {
  auto* s = world().findService<PhysicsService>();
  return s ? s->scene().GetWheelState(*id_) : physics::WheelState{};
}

float WheelCollider::rpm() const { return State().rpm; }
bool WheelCollider::isGrounded() const { return State().isGrounded; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  physics::WheelState st = State();
  if (!st.isGrounded) return false;
  auto& service = world().service<PhysicsService>();
  hit.collider = service.FindCollider(st.hit.collider);
  hit.point = st.hit.point;
  hit.normal = st.hit.normal;
  hit.forwardDir = st.hit.forwardDir;
  hit.sidewaysDir = st.hit.sidewaysDir;
  hit.force = st.hit.force;
  hit.forwardSlip = st.hit.forwardSlip;
  hit.sidewaysSlip = st.hit.sidewaysSlip;
  return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  if (*id_ == physics::WheelId::None) {
    position = transform().TransformPoint(center);
    rotation = transform().rotation();
    return;
  }
  auto* s = world().findService<PhysicsService>();
  const physics::Pose pose = s ? s->scene().GetWheelPose(*id_) : physics::Pose{};
  position = pose.position;
  rotation = pose.rotation;
}

}  // namespace norvo
