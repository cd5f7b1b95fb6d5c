// Ray casts, sphere overlaps and ground finding.
#include <algorithm>

#include "platform/physics/physics_local.h"

namespace norvo::physics {

namespace {

// Longest ray Bullet is given: a float hit fraction still places the hit within millimetres.
constexpr float kMaxRayLength = 1e5f;

btCollisionObject* ClientOf(btBroadphaseProxy* p) { return static_cast<btCollisionObject*>(p->m_clientObject); }

// For a compound shape Bullet passes the child index in the field named for triangles. A hit
// without shape info gives -1, which ColliderOf reads as no child.
int ChildOf(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// Bullet may give the normal in the object's own frame. Only the basis is applied, because a
// direction must not pick up the object's position.
btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
  return normalInWorldSpace ? r.m_hitNormalLocal
                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
}

// Keeps the nearest accepted hit. Each accepted hit lowers m_closestHitFraction, which lets Bullet
// skip whatever lies farther along the ray.
struct ClosestRay : btCollisionWorld::RayResultCallback {
  const QueryFilter& filter;
  Collider* hit = nullptr;
  btVector3 normal;
  explicit ClosestRay(const QueryFilter& f) : filter(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptObject(ClientOf(proxy)); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    Collider* c = filter.AcceptHit(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    // A refused collider must leave the fraction alone, or it would hide accepted ones behind it.
    if (!c) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal = WorldNormal(r, normalInWorldSpace);
    return r.m_hitFraction;
  }
};

// Gathers one hit per collider along the whole ray. The closest fraction is never lowered here,
// since that would cut off the colliders farther away.
struct AllRays : btCollisionWorld::RayResultCallback {
  const QueryFilter& filter;
  struct Hit {
    Collider* collider;
    float fraction;
    btVector3 normal;
  };
  std::vector<Hit> hits;
  explicit AllRays(const QueryFilter& f) : filter(f) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptObject(ClientOf(proxy)); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    Collider* c = filter.AcceptHit(r.m_collisionObject, ChildOf(r.m_localShapeInfo));
    if (!c) return m_closestHitFraction;
    m_collisionObject = r.m_collisionObject;
    // A mesh or terrain reports every triangle the ray crosses: keep the nearest.
    auto same = std::find_if(hits.begin(), hits.end(), [c](const Hit& h) { return h.collider == c; });
    // Triangles can arrive in any order: crossings at 0.6 and then 0.2 leave 0.2, and so does the
    // reverse.
    if (same == hits.end())
      hits.push_back({c, r.m_hitFraction, WorldNormal(r, normalInWorldSpace)});
    else if (r.m_hitFraction < same->fraction)
      *same = {c, r.m_hitFraction, WorldNormal(r, normalInWorldSpace)};
    return m_closestHitFraction;  // keep going to the end of the ray
  }
};

struct SphereOverlap : btCollisionWorld::ContactResultCallback {
  const QueryFilter& filter;
  const btCollisionObject* probe;
  std::vector<ColliderId> found;
  SphereOverlap(const QueryFilter& f, const btCollisionObject* p) : filter(f), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.AcceptObject(ClientOf(proxy)); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    // Bullet can also report points where the shapes are merely close; a positive distance is a
    // gap, not an overlap.
    if (cp.getDistance() > 0) return 0;
    // The probe can come in as either side of the pair, and the child index has to be taken from
    // the other side.
    bool probeIsA = a->getCollisionObject() == probe;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    Collider* c = filter.AcceptHit(other, probeIsA ? indexB : indexA);
    // One collider can give several contact points, so its id is added only once.
    if (c && std::find(found.begin(), found.end(), c->id) == found.end()) found.push_back(c->id);
    return 0;
  }
};

// length must be the distance between from and to, as fraction is relative to it: 0.25 on a 40
// unit ray gives distance 10. A zero normal is passed on as it is, because normalizing it would
// divide by zero.
RaycastHit MakeHit(const Collider& c, const btVector3& from, const btVector3& to, float fraction,
                   const btVector3& normal, float length) {
  RaycastHit h;
  h.point = FromBt(from.lerp(to, fraction));
  h.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
  h.distance = fraction * length;
  h.collider = c.id;
  h.body = c.body ? c.body->id : BodyId::None;
  return h;
}

}  // namespace

// The cheap first test, made per collision object before its shape is examined. layerBits joins
// the layers of all its colliders, so passing here is not yet a match; AcceptHit decides for the
// collider really hit.
bool QueryFilter::AcceptObject(const btCollisionObject* o) const {
  const ObjectInfo* info = ObjectInfo::Of(o);
  if (!info || o == ignoreObject) return false;
  // A body's trigger parts have objects of their own but name the same owner, so this leaves them
  // out as well.
  if (ignoreBody && info->body == ignoreBody) return false;
  if (!triggers && info->trigger) return false;
  return (info->layerBits & layers) != 0;
}

Collider* QueryFilter::AcceptHit(const btCollisionObject* o, int childIndex) const {
  Collider* c = PhysicsScene::Impl::ColliderOf(o, childIndex);
  // With parts on layers 3 and 5 and a mask of 32 (layer 5 alone), the body passes AcceptObject,
  // but a hit on the layer 3 part is dropped here.
  if (!c || !(layers & (1u << c->info.layer))) return nullptr;
  return c;
}

std::optional<RaycastHit> PhysicsScene::Impl::RayClosest(const btVector3& from, const btVector3& dir,
                                                         float distance, const QueryFilter& filter) const {
  float length = std::min(distance, kMaxRayLength);
  // The negated test refuses NaN as well as zero and negative distances. A direction shorter than
  // about a millionth of a unit is refused before it is normalized, which would otherwise divide
  // by almost nothing.
  if (!(length > 0) || dir.length2() < 1e-12f) return std::nullopt;
  // Only the heading of dir counts: (0, 0, 5) and (0, 0, 1) cast the same ray.
  btVector3 to = from + dir.normalized() * length;
  ClosestRay cb(filter);
  world.rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  return MakeHit(*cb.hit, from, to, cb.m_closestHitFraction, cb.normal, length);
}

std::optional<RaycastHit> PhysicsScene::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) const {
  impl_->JoinPending();
  QueryFilter f;
  f.layers = layerMask;
  f.triggers = hitTriggers;
  return impl_->RayClosest(ToBt(origin), ToBt(direction), maxDistance, f);
}

std::vector<RaycastHit> PhysicsScene::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers, BodyId ignoreBody) const {
  std::vector<RaycastHit> out;
  float length = std::min(maxDistance, kMaxRayLength);
  btVector3 dir = ToBt(direction);
  if (!(length > 0) || dir.length2() < 1e-12f) return out;
  impl_->JoinPending();
  QueryFilter f;
  f.layers = layerMask;
  f.triggers = hitTriggers;
  f.ignoreBody = impl_->FindBody(ignoreBody);
  btVector3 from = ToBt(origin), to = from + dir.normalized() * length;
  AllRays cb(f);
  impl_->world.rayTest(from, to, cb);
  out.reserve(cb.hits.size());
  for (const auto& h : cb.hits) out.push_back(MakeHit(*h.collider, from, to, h.fraction, h.normal, length));
  return out;
}

std::vector<ColliderId> PhysicsScene::OverlapSphere(Vec3 center, float radius, uint32_t layerMask,
                                                    bool hitTriggers) const {
  if (!(radius > 0)) return {};
  impl_->JoinPending();
  QueryFilter f;
  f.layers = layerMask;
  f.triggers = hitTriggers;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  SphereOverlap cb(f, &probe);
  impl_->world.contactTest(&probe, cb);
  return std::move(cb.found);
}

std::optional<Vec3> PhysicsScene::FindGround(Vec3 point, float maxDistance) const {
  impl_->JoinPending();
  QueryFilter f;
  f.triggers = false;
  auto hit = impl_->RayClosest(ToBt(point), btVector3(0, -1, 0), maxDistance, f);
  if (!hit) return std::nullopt;
  return hit->point;
}

}  // namespace norvo::physics
