#include "platform/physics/rigidbody.h"

#include "platform/engine/reflect.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_COMPONENT(Rigidbody, Component) {
  type.fields<&Self::mass, &Self::drag, &Self::angularDrag, &Self::useGravity, &Self::isKinematic>()
      .nonNegative<&Self::mass>();
  type.methods<&Self::WakeUp>();
}

namespace {

// Returns null while the component has no body. Callers then return a default or do nothing, so a
// force or velocity given before OnEnable is lost, not queued.
physics::PhysicsScene* SceneOf(const Rigidbody& b) {
  auto* s = b.world().findService<PhysicsService>();
  return s && b.id() != physics::BodyId::None ? &s->scene() : nullptr;
}

}  // namespace

physics::BodySettings Rigidbody::Settings() const {
  // The inner braces copy the BodyTuning base out of this component; the rest must follow the
  // field order of BodySettings.
  return {{*this}, autoCenterOfMass_, centerOfMass_, object().layer()};
}

void Rigidbody::OnEnable() {
  auto& service = world().service<PhysicsService>();
  physics::BodyDesc d;
  d.pose = {transform().position(), transform().rotation()};
  d.settings = Settings();
  *id_ = service.scene().CreateBody(d);
  *applied_ = d.settings;
  *written_ = d.pose;
  // The body id must be set before this point, because the service's sync and the refreshed
  // colliders may ask for it.
  service.Add(*this);
  AttachColliders();
}

void Rigidbody::OnDisable() {
  auto& service = world().service<PhysicsService>();
  service.Remove(*this);
  // The velocity goes with the body: BodyDesc carries only pose and settings, so enabling again
  // does not restore it.
  service.scene().DestroyBody(*id_);
  *id_ = physics::BodyId::None;
  AttachColliders();  // they fall back to another body up the tree, or become static
}

void Rigidbody::AttachColliders() {
  for (Collider* c : object().GetComponentsInChildren<Collider>(true)) c->Refresh();
}

void Rigidbody::Refresh() {
  physics::PhysicsScene* scene = SceneOf(*this);
  if (!scene) return;
  physics::BodySettings s = Settings();
  // This runs before each step, so unchanged settings stop here and the scene is not touched.
  if (s == *applied_) return;
  *applied_ = s;
  scene->SetBodySettings(*id_, s);
}

Vec3 Rigidbody::velocity() const {
  auto* s = SceneOf(*this);
  return s ? s->GetVelocity(*id_) : Vec3{};
}
void Rigidbody::setVelocity(Vec3 v) {
  if (auto* s = SceneOf(*this)) s->SetVelocity(*id_, v);
}
Vec3 Rigidbody::angularVelocity() const {
  auto* s = SceneOf(*this);
  return s ? s->GetAngularVelocity(*id_) : Vec3{};
}
void Rigidbody::setAngularVelocity(Vec3 w) {
  if (auto* s = SceneOf(*this)) s->SetAngularVelocity(*id_, w);
}

Vec3 Rigidbody::centerOfMass() const {
  if (!autoCenterOfMass_) return centerOfMass_;
  auto* s = SceneOf(*this);
  return s ? transform().InverseTransformPoint(s->GetWorldCenterOfMass(*id_)) : Vec3{};
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  autoCenterOfMass_ = false;
  // The scene keeps it in world units in the object's frame.
  centerOfMass_ = Scale(local, transform().lossyScale());
  // Applied at once instead of at the next step. With no body yet this does nothing, but the
  // fields are kept and OnEnable passes them on.
  Refresh();
}

void Rigidbody::ResetCenterOfMass() {
  autoCenterOfMass_ = true;
  Refresh();
}

Vec3 Rigidbody::worldCenterOfMass() const {
  auto* s = SceneOf(*this);
  return s ? s->GetWorldCenterOfMass(*id_) : transform().position();
}
Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  auto* s = SceneOf(*this);
  return s ? s->GetPointVelocity(*id_, p) : Vec3{};
}
bool Rigidbody::IsSleeping() const {
  auto* s = SceneOf(*this);
  return s && s->IsSleeping(*id_);
}
void Rigidbody::WakeUp() {
  if (auto* s = SceneOf(*this)) s->WakeUp(*id_);
}

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  if (auto* s = SceneOf(*this)) s->AddForce(*id_, f, mode);
}
// Only the rotation is applied, so object scale does not change the force. With a 90 degree turn
// about Y, (0, 0, 10) becomes (10, 0, 0).
void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(transform().rotation() * f, mode); }
void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  if (auto* s = SceneOf(*this)) s->AddForceAtPosition(*id_, f, p, mode);
}
void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (auto* s = SceneOf(*this)) s->AddTorque(*id_, t, mode);
}
void Rigidbody::AddExplosionForce(float force, Vec3 position, float radius, float upwardsModifier, ForceMode mode) {
  if (auto* s = SceneOf(*this)) s->AddExplosionForce(*id_, force, position, radius, upwardsModifier, mode);
}

}  // namespace norvo
