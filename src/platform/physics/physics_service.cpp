#include "platform/physics/physics_service.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace norvo {

namespace {

// A scene's "settings": {"physics": {"gravity": [x, y, z], "ignoreLayerCollisions": [[a, b], ...]}}.
const bool kSettingsRegistered = [] {
  // Both keys are optional, and an absent one leaves the scene's value as it was. Listed layer
  // pairs are only switched off here, so pairs that are not listed keep their present state.
  RegisterSceneSettings("physics", [](World& world, const DataValue& v, DataContext& ctx) {
    auto& scene = world.service<PhysicsService>().scene();
    if (!v.isObject()) ctx.fail("expected an object");
    for (const auto& [key, value] : v.members())
      if (key != "gravity" && key != "ignoreLayerCollisions") {
        DataContext::At at(ctx, key);
        ctx.fail("unknown physics setting");
      }
    if (v.contains("gravity")) {
      Vec3 g;
      readValue(g, v["gravity"], ctx);
      scene.SetGravity(g);
    }
    if (v.contains("ignoreLayerCollisions")) {
      std::vector<std::vector<int>> pairs;
      readValue(pairs, v["ignoreLayerCollisions"], ctx);
      for (const auto& p : pairs) {
        // The size test comes first, so the index reads after it run only on a list of two. [8,
        // 31] passes and [8, 32] fails.
        if (p.size() != 2 || p[0] < 0 || p[1] < 0 || p[0] >= physics::kLayerCount || p[1] >= physics::kLayerCount)
          ctx.fail("expected pairs of layers 0..31");
        scene.SetLayerCollision(p[0], p[1], false);
      }
    }
  });
  return true;
}();

// The receivers of a contact: the collider's object and, when elsewhere, its body's object.
template <class Fn>
void Notify(Collider& c, Fn&& fn) {
  SceneObject* targets[2] = {&c.object(), nullptr};
  if (Rigidbody* b = c.attachedRigidbody(); b && &b->object() != &c.object()) targets[1] = &b->object();
  for (SceneObject* o : targets) {
    if (!o || o->destroyed() || !o->activeInHierarchy()) continue;
    // The copied shared pointers also keep each component alive until the loop ends, so one
    // destroyed by an earlier callback can still be asked whether it is destroyed.
    std::vector<std::shared_ptr<Component>> receivers = o->components();  // callbacks may add more
    for (const auto& r : receivers)
      if (!r->destroyed()) fn(*r);
  }
}

}  // namespace

PhysicsService::PhysicsService(World& world) : WorldService(world) { (void)kSettingsRegistered; }
PhysicsService::~PhysicsService() = default;

Collider* PhysicsService::FindCollider(physics::ColliderId id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

RaycastHit PhysicsService::ToHit(const physics::RaycastHit& h) const {
  RaycastHit r;
  r.point = h.point;
  r.normal = h.normal;
  r.distance = h.distance;
  r.collider = FindCollider(h.collider);
  if (r.collider) {
    r.rigidbody = r.collider->attachedRigidbody();
    r.transform = &r.collider->transform();
  }
  return r;
}

void PhysicsService::Add(Collider& c) {
  if (c.live()) return;
  *c.layer_ = c.object().layer();
  *c.joined_ = ++joined_;
  c.transform().Watch();
  *c.pose_ = c.ShapePose();
  c.NotePose();
  *c.id_ = c.Create(scene_);
  byId_[*c.id_] = &c;
  colliders_.add(&c);
}

void PhysicsService::Remove(Collider& c) {
  if (!c.live()) return;
  scene_.DestroyCollider(*c.id_);
  byId_.erase(*c.id_);
  *c.id_ = physics::ColliderId::None;
  colliders_.remove(&c);
}

void PhysicsService::Add(Rigidbody& b) { bodies_.add(&b); }
void PhysicsService::Remove(Rigidbody& b) { bodies_.remove(&b); }
void PhysicsService::Add(WheelCollider& w) { wheels_.add(&w); }
void PhysicsService::Remove(WheelCollider& w) { wheels_.remove(&w); }

void PhysicsService::SyncBeforeStep() {
  for (Rigidbody* b : bodies_.items()) {
    if (!b) continue;
    b->Refresh();
    physics::Pose p{b->transform().position(), b->transform().rotation()};
    // Kinematic bodies follow their objects; a dynamic one only when code moved it.
    if (p.position != b->written_->position || p.rotation != b->written_->rotation) {
      scene_.SetBodyPose(b->id(), p);
      *b->written_ = p;
    }
  }
  std::vector<SceneObject*> moved = world().TakeMovedObjects();
  if (world().hierarchyVersion() != syncedHierarchy_ || world().layersVersion() != syncedLayers_)
    SyncAllColliders();
  else
    SyncMovedColliders(moved);
  for (WheelCollider* w : wheels_.items())
    if (w) w->Sync();
}

void PhysicsService::SyncAllColliders() {
  syncedHierarchy_ = world().hierarchyVersion();
  syncedLayers_ = world().layersVersion();
  for (Collider* c : colliders_.items()) {
    if (!c) continue;
    if (c->object().layer() != *c->layer_ || c->TreeChanged())
      c->Refresh();
    else
      c->SyncPose(scene_);
  }
}

void PhysicsService::SyncMovedColliders(const std::vector<SceneObject*>& moved) {
  // In the order of the whole walk, so that the scene hears of the moves as it would then.
  static const TypeInfo* const kCollider = TypeRegistry::Instance().find<Collider>();
  std::vector<std::pair<uint64_t, Collider*>> due;
  for (SceneObject* o : moved)
    for (const auto& component : o->components())
      if (component->type().isA(*kCollider))
        if (auto* c = static_cast<Collider*>(component.get()); c->live()) due.emplace_back(*c->joined_, c);
  std::sort(due.begin(), due.end());
  due.erase(std::unique(due.begin(), due.end()), due.end());
  for (const auto& [place, c] : due) c->SyncPose(scene_);
}

void PhysicsService::SyncAfterStep() {
  for (Rigidbody* b : bodies_.items()) {
    if (!b || b->isKinematic) continue;
    physics::Pose p = scene_.GetBodyPose(b->id());
    Transform& t = b->transform();
    t.SetPositionAndRotation(p.position, p.rotation);
    *b->written_ = {t.position(), t.rotation()};
  }
}

void PhysicsService::fixedStep(float dt) {
  // Transforms are updated before contacts are delivered, so callbacks find the objects where this
  // step left them.
  SyncBeforeStep();
  scene_.Step(dt);
  SyncAfterStep();
  // Copied: a callback may disable colliders, which changes nothing already reported.
  std::vector<physics::ContactEvent> events = scene_.Contacts();
  for (const physics::ContactEvent& e : events) Deliver(e);
}

void PhysicsService::Deliver(const physics::ContactEvent& e) {
  using physics::ContactType;
  Collider* a = FindCollider(e.a);
  Collider* b = FindCollider(e.b);
  // A callback for an earlier event of the same step may have removed a collider. The event is
  // then dropped for both sides.
  if (!a || !b) return;
  switch (e.type) {
    case ContactType::TriggerEnter:
      Notify(*a, [&](Component& r) { r.OnTriggerEnter(*b); });
      Notify(*b, [&](Component& r) { r.OnTriggerEnter(*a); });
      break;
    case ContactType::TriggerStay:
      Notify(*a, [&](Component& r) { r.OnTriggerStay(*b); });
      Notify(*b, [&](Component& r) { r.OnTriggerStay(*a); });
      break;
    case ContactType::TriggerExit:
      Notify(*a, [&](Component& r) { r.OnTriggerExit(*b); });
      Notify(*b, [&](Component& r) { r.OnTriggerExit(*a); });
      break;
    case ContactType::CollisionEnter:
    case ContactType::CollisionExit: {
      bool enter = e.type == ContactType::CollisionEnter;
      // The event is told from a's side, so b's copy flips both vectors. If a falls at y = -3 onto
      // a resting b, a receives normal y = 1 and velocity y = -3, while b receives -1 and 3.
      Collision toA{b, b->attachedRigidbody(), &b->object(), e.point, e.normal, e.relativeVelocity};
      Collision toB{a, a->attachedRigidbody(), &a->object(), e.point, -e.normal, -e.relativeVelocity};
      Notify(*a, [&](Component& r) { enter ? r.OnCollisionEnter(toA) : r.OnCollisionExit(toA); });
      Notify(*b, [&](Component& r) { enter ? r.OnCollisionEnter(toB) : r.OnCollisionExit(toB); });
      break;
    }
  }
}

// ---- Physics ----
// Outside any world there is nothing to hit: the queries come back empty.

PhysicsService* Physics::Current() {
  World* w = World::Current();
  return w ? &w->service<PhysicsService>() : nullptr;
}

std::optional<RaycastHit> Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                           bool hitTriggers) {
  PhysicsService* s = Current();
  if (!s) return std::nullopt;
  auto hit = s->scene().Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
  if (!hit) return std::nullopt;
  return s->ToHit(*hit);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                            bool hitTriggers) {
  std::vector<RaycastHit> out;
  PhysicsService* s = Current();
  if (!s) return out;
  for (const auto& h : s->scene().RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers))
    out.push_back(s->ToHit(h));
  return out;
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 center, float radius, uint32_t layerMask, bool hitTriggers) {
  std::vector<Collider*> out;
  PhysicsService* s = Current();
  if (!s) return out;
  // Ids with no registered collider are skipped here, whereas RaycastAll keeps such a hit with a
  // null collider.
  for (physics::ColliderId id : s->scene().OverlapSphere(center, radius, layerMask, hitTriggers))
    if (Collider* c = s->FindCollider(id)) out.push_back(c);
  return out;
}

std::optional<Vec3> Physics::FindGround(Vec3 point, float maxDistance) {
  PhysicsService* s = Current();
  return s ? s->scene().FindGround(point, maxDistance) : std::nullopt;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsService* s = Current()) s->scene().SetLayerCollision(a, b, !ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  PhysicsService* s = Current();
  // The scene stores whether layers collide, hence the negation. Without a world the answer is
  // false, meaning not ignored.
  return s && !s->scene().GetLayerCollision(a, b);
}
Vec3 Physics::gravity() {
  PhysicsService* s = Current();
  return s ? s->scene().gravity() : Vec3{};
}
void Physics::SetGravity(Vec3 g) {
  if (PhysicsService* s = Current()) s->scene().SetGravity(g);
}

}  // namespace norvo
