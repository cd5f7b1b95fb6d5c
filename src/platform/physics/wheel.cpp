// Wheels: a suspension ray with spring and damper, and a tyre whose spin and grip are solved
// together with the body each step.
//
// The tyre works with impulses rather than slip curves: each step it computes the impulse that
// would make the tread match the ground (forward) and cancel the sideways sliding, then clips
// the pair to the friction ellipse given by the suspension load. Clipped means sliding:
// wheel-spin, locked brakes or a skid. This stays stable at the 50 Hz step where a stiff
// slip-curve model would not.
#include <algorithm>
#include <cmath>

#include "platform/physics/physics_local.h"

namespace norvo::physics {

namespace {

struct WheelFrame {
  btVector3 origin;   // suspension top, world
  btVector3 up;       // suspension axis
  btQuaternion steered;
};

WheelFrame FrameOf(const WheelData& w, const Body& b) {
  btTransform obj = b.ObjectTransform();
  btQuaternion mount = obj.getRotation() * ToBt(w.settings.rotation);
  WheelFrame f;
  f.origin = obj * ToBt(w.settings.center);
  f.up = quatRotate(mount, btVector3(0, 1, 0));
  f.steered = mount * btQuaternion(btVector3(0, 1, 0), w.state.steerAngle * mathf::Deg2Rad);
  return f;
}

float Inertia(const WheelSettings& s) { return std::max(0.5f * s.mass * s.radius * s.radius, 1e-3f); }

// Motor torque spins the wheel up; brake torque pulls its spin towards zero, never past it.
void DriveSpin(WheelData& w, float dt) {
  float inertia = Inertia(w.settings);
  w.angularVelocity += w.state.motorTorque / inertia * dt;
  float brake = std::max(w.state.brakeTorque, 0.0f) / inertia * dt;
  if (std::fabs(w.angularVelocity) <= brake)
    w.angularVelocity = 0;
  else
    w.angularVelocity -= std::copysign(brake, w.angularVelocity);
}

}  // namespace

void PhysicsScene::Impl::UpdateWheels(float dt) {
  for (auto& [id, b] : bodies) b->groundedWheels = 0;
  // First every suspension ray, so each tyre knows how many share its body's sideways grip.
  for (auto& [id, w] : wheels) {
    Body* b = FindBody(w->settings.body);
    w->state.isGrounded = false;
    if (!b) continue;
    WheelFrame f = FrameOf(*w, *b);
    const WheelSettings& s = w->settings;
    QueryFilter filter;
    filter.layers = layerMatrix[b->info.layer];
    filter.triggers = false;
    filter.ignoreBody = b;
    auto hit = RayClosest(f.origin, -f.up, s.suspensionDistance + s.radius, filter);
    w->state.isGrounded = hit.has_value();
    if (hit) {
      w->compression = std::clamp(s.suspensionDistance + s.radius - hit->distance, 0.0f, s.suspensionDistance);
      w->state.hit.collider = hit->collider;
      w->state.hit.point = hit->point;
      w->state.hit.normal = hit->normal;
      ++b->groundedWheels;
    }
  }
  for (auto& [id, w] : wheels) {
    Body* b = FindBody(w->settings.body);
    if (b) UpdateWheel(*w, dt, *b);
    w->state.rpm = w->angularVelocity * 60 / (2 * mathf::Pi);
    w->spin = std::fmod(w->spin + w->angularVelocity * dt * mathf::Rad2Deg, 360.0f);
  }
}

void PhysicsScene::Impl::UpdateWheel(WheelData& w, float dt, Body& b) {
  const WheelSettings& s = w.settings;
  WheelState& st = w.state;
  btRigidBody& rigid = *b.rigid;
  if (!st.isGrounded) {
    w.compression = w.lastCompression = 0;
    w.wasGrounded = false;
    st.hit = WheelHit{};
    DriveSpin(w, dt);
    return;
  }
  WheelFrame f = FrameOf(w, b);
  btVector3 point = ToBt(st.hit.point), n = ToBt(st.hit.normal);
  btVector3 forward = quatRotate(f.steered, btVector3(0, 0, 1));
  btVector3 right = quatRotate(f.steered, btVector3(1, 0, 0));
  btVector3 fwd = forward - n * forward.dot(n), side = right - n * right.dot(n);
  if (fwd.length2() < 1e-8f || side.length2() < 1e-8f) return;  // wheel lying flat on the ground
  fwd.normalize();
  side.normalize();
  btVector3 arm = point - rigid.getCenterOfMassPosition();
  btVector3 v = rigid.getVelocityInLocalPoint(arm);
  float vForward = v.dot(fwd), vSide = v.dot(side);

  st.hit.forwardDir = FromBt(fwd);
  st.hit.sidewaysDir = FromBt(side);
  // The spring rests at the target point of the travel and only ever pushes.
  float rest = (1 - mathf::Clamp01(s.targetPosition)) * s.suspensionDistance;
  float compressionSpeed = w.wasGrounded ? (w.compression - w.lastCompression) / dt : 0;
  float load = std::max(0.0f, s.spring * (w.compression - rest) + s.damper * compressionSpeed);
  w.lastCompression = w.compression;
  w.wasGrounded = true;
  st.hit.force = load;

  bool dynamic = !b.settings.isKinematic;
  if (dynamic && st.motorTorque != 0) rigid.activate(true);
  if (!dynamic || !rigid.isActive()) {
    // Nothing to push (a kinematic or sleeping body): the wheel just rolls with the ground.
    w.angularVelocity = vForward / s.radius;
    st.hit.forwardSlip = 0;
    st.hit.sidewaysSlip = vSide;
    return;
  }
  rigid.applyImpulse(f.up * (load * dt), arm);

  DriveSpin(w, dt);
  float inertia = Inertia(s);
  float slip = w.angularVelocity * s.radius - vForward;
  float forwardImpulse = slip / (s.radius * s.radius / inertia + rigid.computeImpulseDenominator(point, fwd));
  float sideImpulse = -vSide / rigid.computeImpulseDenominator(point, side) / std::max(b.groundedWheels, 1);
  float limit = load * dt;
  if (limit <= 0) {
    forwardImpulse = sideImpulse = 0;
  } else {
    float fx = forwardImpulse / (std::max(s.forwardFriction, 1e-3f) * limit);
    float fy = sideImpulse / (std::max(s.sidewaysFriction, 1e-3f) * limit);
    float over = std::sqrt(fx * fx + fy * fy);
    if (over > 1) {
      forwardImpulse /= over;
      sideImpulse /= over;
    }
  }
  rigid.applyImpulse(fwd * forwardImpulse + side * sideImpulse, arm);
  w.angularVelocity -= forwardImpulse * s.radius / inertia;

  st.hit.forwardSlip = slip;
  st.hit.sidewaysSlip = vSide;
}

Pose PhysicsScene::Impl::WheelPose(const WheelData& w) const {
  Body* b = FindBody(w.settings.body);
  if (!b) return {};
  WheelFrame f = FrameOf(w, *b);
  btVector3 centre = f.origin - f.up * (w.settings.suspensionDistance - w.compression);
  btQuaternion spun = f.steered * btQuaternion(btVector3(1, 0, 0), w.spin * mathf::Deg2Rad);
  return {FromBt(centre), FromBt(spun)};
}

WheelId PhysicsScene::CreateWheel(const WheelSettings& settings) {
  auto w = std::make_unique<WheelData>();
  w->id = static_cast<WheelId>(impl_->nextId++);
  w->settings = settings;
  WheelId id = w->id;
  impl_->wheels.emplace(static_cast<uint32_t>(id), std::move(w));
  return id;
}

void PhysicsScene::DestroyWheel(WheelId id) { impl_->wheels.erase(static_cast<uint32_t>(id)); }

const WheelSettings* PhysicsScene::GetWheelSettings(WheelId id) const {
  WheelData* w = impl_->FindWheel(id);
  return w ? &w->settings : nullptr;
}

void PhysicsScene::SetWheelSettings(WheelId id, const WheelSettings& settings) {
  if (WheelData* w = impl_->FindWheel(id)) w->settings = settings;
}

void PhysicsScene::SetWheelMotorTorque(WheelId id, float torque) {
  if (WheelData* w = impl_->FindWheel(id)) w->state.motorTorque = torque;
}

void PhysicsScene::SetWheelBrakeTorque(WheelId id, float torque) {
  if (WheelData* w = impl_->FindWheel(id)) w->state.brakeTorque = torque;
}

void PhysicsScene::SetWheelSteerAngle(WheelId id, float degrees) {
  if (WheelData* w = impl_->FindWheel(id)) w->state.steerAngle = degrees;
}

WheelState PhysicsScene::GetWheelState(WheelId id) const {
  WheelData* w = impl_->FindWheel(id);
  return w ? w->state : WheelState{};
}

Pose PhysicsScene::GetWheelPose(WheelId id) const {
  WheelData* w = impl_->FindWheel(id);
  return w ? impl_->WheelPose(*w) : Pose{};
}

}  // namespace norvo::physics
