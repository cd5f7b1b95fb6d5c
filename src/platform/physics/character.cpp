// The character capsule: collide-and-slide on Bullet convex sweeps.
//
// A move runs in three passes, as character controllers usually do: up (the upward part of
// the motion plus, while grounded, the step offset), sideways (the horizontal part, sliding
// along what it meets) and down (the downward part plus the step lifted before). Ground
// steeper than the slope limit acts as a wall in the sideways pass; if a stepped move ends on
// such ground it is redone without the step, so steep slopes are refused rather than climbed
// a step at a time.
#include <algorithm>
#include <cmath>

#include <optional>

#include "platform/physics/capsule_cast.h"
#include "platform/physics/physics_local.h"

namespace norvo::physics {

namespace {

constexpr int kMaxSlides = 4;
constexpr int kMaxRecoverIterations = 4;
constexpr float kMinMove = 1e-5f;
// Sweeps stop this far short of a hit so the next one does not start touching.
constexpr float kContactOffset = 1e-3f;
// Penetration tolerated before the capsule is pushed out.
constexpr float kRecoverTolerance = 1e-3f;
const btVector3 kUp(0, 1, 0);

enum class Pass { Up, Side, Down };

struct SweepHit {
  Collider* collider = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
};

// A hit whose normal is this close to square with the motion (or turned with it) is something
// the capsule moves along or away from: it cannot stop it.
constexpr float kMinApproach = 1e-4f;

// Closest solid hit facing the motion.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  const QueryFilter& filter;
  btVector3 dir;
  SweepHit hit;
  SweepCallback(const QueryFilter& f, const btVector3& d) : filter(f), dir(d) {}

  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(dir) > -kMinApproach) return m_closestHitFraction;
    Offer(r.m_hitCollisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1, r.m_hitFraction,
          r.m_hitPointLocal, n.normalized());
    return m_closestHitFraction;
  }
  // A hit found without Bullet's cast, nearer than any before and facing the motion.
  void Offer(const btCollisionObject* o, int part, btScalar fraction, const btVector3& point, const btVector3& normal) {
    Collider* c = filter.AcceptHit(o, part);
    if (!c) return;
    m_closestHitFraction = fraction;
    hit = {c, point, normal};
  }
};

// Another character's capsule: upright, where its object stands.
std::optional<UprightCapsule> CharacterCapsule(const btCollisionObject& o) {
  const ObjectInfo* info = ObjectInfo::Of(&o);
  if (!info || info->kind != ObjectInfo::Kind::Character) return std::nullopt;
  const auto* shape = static_cast<const btCapsuleShape*>(o.getCollisionShape());
  return UprightCapsule{o.getWorldTransform().getOrigin(), shape->getHalfHeight(), shape->getRadius()};
}

UprightCapsule SweptCapsule(const btCapsuleShape& shape, const btVector3& centre) {
  return {centre, shape.getHalfHeight(), shape.getRadius()};
}

// The capsule and its motion in a height field's own frame, and the field's triangles near it.
struct TerrainQuery {
  const btCollisionObject& terrain;
  CapsuleCast cast;
  TerrainQuery(const btCollisionObject& t, const btCapsuleShape& capsule, const btVector3& from, const btVector3& motion)
      : terrain(t) {
    const btTransform toLocal = t.getWorldTransform().inverse();
    cast = {toLocal * from, toLocal.getBasis() * motion, toLocal.getBasis() * kUp, capsule.getHalfHeight(),
            capsule.getRadius()};
  }
  void ForEachTriangle(btTriangleCallback& callback) const {
    btVector3 lo = cast.start, hi = cast.start;
    for (const btVector3& centre : {cast.start, cast.start + cast.motion})
      for (const btVector3& end : {centre + cast.axis * cast.halfHeight, centre - cast.axis * cast.halfHeight}) {
        lo.setMin(end);
        hi.setMax(end);
      }
    const btVector3 grow(cast.radius, cast.radius, cast.radius);
    static_cast<const btConcaveShape*>(terrain.getCollisionShape())->processAllTriangles(&callback, lo - grow, hi + grow);
  }
};

// The capsule's sweep over a height field.
void CastOnTerrain(const btCollisionObject& terrain, const btCapsuleShape& capsule, const btVector3& from,
                   const btVector3& motion, SweepCallback& cb) {
  const TerrainQuery query(terrain, capsule, from, motion);
  struct Triangles : btTriangleCallback {
    const CapsuleCast& cast;
    btScalar limit;
    std::optional<CapsuleCastHit> hit;
    int index = -1;
    Triangles(const CapsuleCast& c, btScalar l) : cast(c), limit(l) {}
    void processTriangle(btVector3* triangle, int, int triangleIndex) override {
      if (auto h = CastCapsuleOnTriangle(cast, triangle, limit, kMinApproach)) {
        hit = h;
        limit = h->fraction;
        index = triangleIndex;
      }
    }
  } triangles(query.cast, cb.m_closestHitFraction);
  query.ForEachTriangle(triangles);
  if (!triangles.hit) return;
  const btTransform& toWorld = terrain.getWorldTransform();
  cb.Offer(&terrain, triangles.index, triangles.hit->fraction, toWorld * triangles.hit->point,
           toWorld.getBasis() * triangles.hit->normal);
}

// Every other character, and every height field, is met in closed form; the rest by Bullet's cast.
void CastOnNeighbour(const btCollisionObject& o, const btCapsuleShape& capsule, const btVector3& from,
                     const btVector3& motion, SweepCallback& cb) {
  if (auto other = CharacterCapsule(o)) {
    if (auto h = CastCapsuleOnCapsule(SweptCapsule(capsule, from), motion, *other, cb.m_closestHitFraction,
                                      kMinApproach))
      cb.Offer(&o, -1, h->fraction, h->point, h->normal);
    return;
  }
  const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), from + motion);
  // Bullet's signature wants a mutable object; the query only reads it.
  btCollisionWorld::objectQuerySingle(&capsule, a, b, const_cast<btCollisionObject*>(&o), o.getCollisionShape(),
                                      o.getWorldTransform(), cb, 0);
}

// Whether any of a height field's triangles is near enough to the standing capsule to touch it.
bool MayTouchTerrain(const btCollisionObject& terrain, const btCapsuleShape& capsule, const btVector3& centre) {
  const TerrainQuery query(terrain, capsule, centre, btVector3(0, 0, 0));
  struct Any : btTriangleCallback {
    const CapsuleCast& cast;
    bool found = false;
    explicit Any(const CapsuleCast& c) : cast(c) {}
    void processTriangle(btVector3* triangle, int, int) override { found = found || CapsuleReachesPlane(cast, triangle); }
  } any(query.cast);
  query.ForEachTriangle(any);
  return any.found;
}

// Deepest penetration of the probe into anything solid.
struct PenetrationCallback : btCollisionWorld::ContactResultCallback {
  const QueryFilter& filter;
  const btCollisionObject* probe;
  // needsCollision answers other characters itself, so it keeps its findings.
  mutable float depth = 0;
  mutable btVector3 push{0, 0, 0};
  PenetrationCallback(const QueryFilter& f, const btCollisionObject* p) : filter(f), probe(p) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!filter.AcceptObject(o)) return false;
    const auto& capsule = *static_cast<const btCapsuleShape*>(probe->getCollisionShape());
    if (auto other = CharacterCapsule(*o)) {
      const CapsulePenetration p =
          PenetrationOfCapsules(SweptCapsule(capsule, probe->getWorldTransform().getOrigin()), *other);
      if (p.depth > depth && filter.AcceptHit(o, -1)) {
        depth = p.depth;
        push = p.push;
      }
      return false;
    }
    // Bullet tests every triangle of a height field around the probe, a penetration solver each;
    // the capsule standing clear of all their planes cannot be in any.
    if (o->getCollisionShape()->getShapeType() != TERRAIN_SHAPE_PROXYTYPE) return true;
    return MayTouchTerrain(*o, capsule, probe->getWorldTransform().getOrigin());
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int indexA,
                           const btCollisionObjectWrapper* b, int, int indexB) override {
    bool probeIsA = a->getCollisionObject() == probe;
    const btCollisionObject* other = probeIsA ? b->getCollisionObject() : a->getCollisionObject();
    if (!filter.AcceptHit(other, probeIsA ? indexB : indexA)) return 0;
    float d = -cp.getDistance();
    if (d > depth) {
      depth = d;
      // m_normalWorldOnB points from B towards A.
      push = probeIsA ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    }
    return 0;
  }
};

// What a move may meet: the solid objects whose bounds reach into the box that holds every
// sweep of the move, found with one walk of Bullet's tree rather than one a sweep.
class Neighbours {
 public:
  Neighbours(const btCollisionWorld& world, const QueryFilter& filter, const btVector3& lo, const btVector3& hi) {
    struct Gather : btBroadphaseAabbCallback {
      const QueryFilter& filter;
      std::vector<const btCollisionObject*>& found;
      Gather(const QueryFilter& f, std::vector<const btCollisionObject*>& out) : filter(f), found(out) {}
      bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (filter.AcceptObject(o)) found.push_back(o);
        return true;
      }
    } gather(filter, objects_);
    const_cast<btCollisionWorld&>(world).getBroadphase()->aabbTest(lo, hi, gather);
  }
  // As Bullet's contact test of the probe, on those whose bounds reach into the probe's, in the
  // order that test meets them.
  void ContactTest(btCollisionWorld& world, btCollisionObject& probe, btCollisionWorld::ContactResultCallback& cb) const {
    btVector3 lo, hi;
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), lo, hi);
    for (const btCollisionObject* o : objects_) {
      auto* p = const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle());
      if (!TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax) || !cb.needsCollision(p)) continue;
      world.contactPairTest(&probe, const_cast<btCollisionObject*>(o), cb);
    }
  }
  // Those whose bounds reach into the box from `lo` to `hi`, height fields last (their cast runs
  // on what is left of the motion once the rest is known).
  template <typename Visit>
  void ForEachIn(const btVector3& lo, const btVector3& hi, Visit visit) const {
    for (const bool terrains : {false, true})
      for (const btCollisionObject* o : objects_) {
        const btBroadphaseProxy* p = o->getBroadphaseHandle();
        const bool terrain = o->getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
        if (terrain == terrains && TestAabbAgainstAabb2(lo, hi, p->m_aabbMin, p->m_aabbMax)) visit(*o);
      }
  }

 private:
  std::vector<const btCollisionObject*> objects_;
};

class Mover {
 public:
  Mover(btCollisionWorld& world, CharacterData& ch, const QueryFilter& filter, const Neighbours& near, float slopeCos)
      : world_(world), ch_(ch), filter_(filter), near_(near), slopeCos_(slopeCos) {}

  CollisionFlags flags = CollisionNone;
  bool steepLanding = false;  // the down pass ended on ground too steep to stand on

  btVector3 Move(btVector3 pos, Vec3 motion, float lift) {
    lift_ = lift;
    footY_ = pos.y() - ch_.sweepShape->getHalfHeight() - ch_.sweepShape->getRadius();
    float up = std::max(motion.y, 0.0f), down = std::max(-motion.y, 0.0f);
    btVector3 side(motion.x, 0, motion.z);
    float lifted = 0;
    if (up + lift > kMinMove) {
      SweepHit hit;
      float moved = Sweep(pos, kUp * (up + lift), hit);
      pos += kUp * moved;
      if (hit.collider) {
        Record(hit, kUp, moved);
        if (moved < up - 1e-4f) flags = CollisionFlags(flags | CollisionAbove);
      }
      lifted = std::max(0.0f, moved - up);
    }
    if (side.length2() > kMinMove * kMinMove) pos = Slide(pos, side, Pass::Side);
    if (down + lifted > kMinMove) pos = Slide(pos, -kUp * (down + lifted), Pass::Down);
    return pos;
  }

 private:
  bool Walkable(const btVector3& n) const { return n.y() >= slopeCos_ - 1e-4f; }

  float Sweep(const btVector3& from, const btVector3& motion, SweepHit& hit) {
    float length = motion.length();
    SweepCallback cb(filter_, motion / length);
    const btCapsuleShape& capsule = *ch_.sweepShape;
    btVector3 lo, hi, endLo, endHi;
    capsule.getAabb(btTransform(btQuaternion::getIdentity(), from), lo, hi);
    capsule.getAabb(btTransform(btQuaternion::getIdentity(), from + motion), endLo, endHi);
    lo.setMin(endLo);
    hi.setMax(endHi);
    near_.ForEachIn(lo, hi, [&](const btCollisionObject& o) {
      if (cb.m_closestHitFraction == 0) return;
      if (o.getCollisionShape()->getShapeType() == TERRAIN_SHAPE_PROXYTYPE)
        CastOnTerrain(o, capsule, from, motion, cb);
      else
        CastOnNeighbour(o, capsule, from, motion, cb);
    });
    if (!cb.hit.collider) return length;
    hit = cb.hit;
    return std::max(0.0f, cb.m_closestHitFraction * length - kContactOffset);
  }

  void Record(const SweepHit& hit, const btVector3& dir, float moved) {
    ch_.hits.push_back({hit.collider->id, FromBt(hit.point), FromBt(hit.normal), FromBt(dir), moved});
  }

  // The capsule rests on the rim of walkable ground (a step's edge) when the surface just
  // beyond the contact, away from the capsule's axis, is walkable: the contact normal of an
  // edge is tilted however flat the ground is.
  // Returns the walkable ground's normal there, which is what the capsule stands on.
  std::optional<btVector3> OnWalkableEdge(const SweepHit& hit, const btVector3& pos) const {
    btVector3 out = hit.point - pos;
    out.setY(0);
    if (out.length2() < 1e-8f) return std::nullopt;
    btVector3 probe = hit.point + out.normalized() * 0.02f + kUp * 0.05f;
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
      const QueryFilter& filter;
      Ray(const btVector3& a, const btVector3& b, const QueryFilter& q) : ClosestRayResultCallback(a, b), filter(q) {}
      bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.AcceptObject(static_cast<btCollisionObject*>(p->m_clientObject));
      }
    };
    btVector3 to = probe - kUp * 0.1f;
    Ray ray(probe, to, filter_);
    world_.rayTest(probe, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    btVector3 n = ray.m_hitNormalWorld.normalized();
    if (!Walkable(n)) return std::nullopt;
    return n;
  }

  btVector3 Slide(btVector3 pos, const btVector3& motion, Pass pass) {
    btVector3 remaining = motion;
    btVector3 first = motion.normalized();
    btVector3 lastNormal(0, 0, 0);
    for (int i = 0; i < kMaxSlides; ++i) {
      float length = remaining.length();
      if (length < kMinMove) break;
      btVector3 dir = remaining / length;
      SweepHit hit;
      float moved = Sweep(pos, remaining, hit);
      pos += dir * moved;
      if (!hit.collider) break;
      btVector3 n = hit.normal;
      bool walkable = Walkable(n);
      if (pass == Pass::Down && !walkable) {
        // Resting on a step's edge: report the ground beyond it, so that whoever reads the hit
        // sees walkable ground rather than the tilted normal of the rim.
        if (auto ground = OnWalkableEdge(hit, pos)) {
          walkable = true;
          hit.normal = *ground;
        }
      }
      Record(hit, dir, moved);
      if (pass == Pass::Down) {
        flags = CollisionFlags(flags | CollisionBelow);
        if (lift_ > 0 && hit.point.y() - footY_ > lift_ + 1e-3f) {
          // Landed on something higher than a step may be: the step was not one.
          steepLanding = true;
          break;
        }
        steepLanding = !walkable;
        if (walkable) break;  // standing: walkable ground does not slide the capsule down
      } else {
        flags = CollisionFlags(flags | (walkable ? CollisionBelow : CollisionSides));
        if (!walkable) {
          // A wall or too-steep slope blocks only horizontally, so it cannot be climbed.
          n.setY(0);
          if (n.length2() < 1e-8f) break;
          n.normalize();
        }
      }
      btVector3 rest = dir * (length - moved);
      rest -= n * rest.dot(n);
      if (lastNormal.length2() > 0 && rest.dot(lastNormal) < 0) {
        // Caught between two surfaces: follow the crease they make.
        btVector3 crease = lastNormal.cross(n);
        if (crease.length2() < 1e-8f) break;
        crease.normalize();
        rest = crease * rest.dot(crease);
      }
      if (rest.dot(first) <= 1e-6f) break;  // never turn back against the requested motion
      remaining = rest;
      lastNormal = n;
    }
    return pos;
  }

  btCollisionWorld& world_;
  CharacterData& ch_;
  const QueryFilter& filter_;
  const Neighbours& near_;
  float slopeCos_;
  float lift_ = 0;
  float footY_ = 0;  // lowest point of the grown capsule when the move began
};

btVector3 CapsuleCenter(const CharacterSettings& s) { return ToBt(s.position + s.center); }

}  // namespace

void PhysicsScene::Impl::RebuildCharacterShape(Collider& c) {
  CharacterData& ch = *c.character;
  const CharacterSettings& s = ch.settings;
  float r = std::max(s.radius, 1e-3f);
  float cyl = std::max(0.0f, s.height - 2 * r);
  float skin = std::max(s.skinWidth, 1e-3f);
  bool wasIn = c.inWorld();
  if (wasIn) RemoveObject(*c.object);
  c.shape = std::make_unique<btCapsuleShape>(r, cyl);
  c.shape->setUserPointer(&c);
  ch.sweepShape = std::make_unique<btCapsuleShape>(r + skin, cyl);
  c.object->setCollisionShape(c.shape.get());
  c.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), CapsuleCenter(s)));
  c.desc.layer = std::clamp(s.layer, 0, kLayerCount - 1);
  c.desc.enabled = s.enabled;
  c.info.layer = c.desc.layer;
  c.info.layerBits = 1u << c.info.layer;
  c.info.tree = s.tree;
  if (s.enabled) AddObject(*c.object, c.info);
}

CollisionFlags PhysicsScene::Impl::MoveCharacter(Collider& c, Vec3 motion) {
  CharacterData& ch = *c.character;
  ch.hits.clear();
  ch.flags = CollisionNone;
  if (!c.inWorld()) return CollisionNone;

  QueryFilter filter;
  filter.layers = layerMatrix[c.info.layer];
  filter.triggers = false;
  filter.ignoreObject = c.object.get();

  float slopeCos = std::cos(mathf::Clamp(ch.settings.slopeLimit, 0.0f, 90.0f) * mathf::Deg2Rad);
  bool sideways = motion.x * motion.x + motion.z * motion.z > kMinMove * kMinMove;
  float lift = ch.grounded && sideways ? std::max(ch.settings.stepOffset, 0.0f) : 0.0f;

  // A slide only shortens what is left of a pass, whichever way it turns it: no sweep of the move
  // ends farther from the start than the passes' lengths together.
  const float reach = std::abs(motion.y) + 2 * lift + std::sqrt(motion.x * motion.x + motion.z * motion.z);
  auto around = [&](const btVector3& centre) {
    btVector3 lo, hi;
    ch.sweepShape->getAabb(btTransform(btQuaternion::getIdentity(), centre), lo, hi);
    return Neighbours(world, filter, lo - btVector3(reach, reach, reach), hi + btVector3(reach, reach, reach));
  };
  btVector3 pos = CapsuleCenter(ch.settings);
  std::optional<Neighbours> near(around(pos));

  // Get out of whatever the capsule was pushed into (moved bodies, a grown capsule). Where it
  // stands is among the move's neighbours; where it is pushed to may not be.
  btCollisionObject probe;
  probe.setCollisionShape(ch.sweepShape.get());
  bool pushed = false;
  for (int i = 0; i < kMaxRecoverIterations; ++i) {
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), pos));
    PenetrationCallback cb(filter, &probe);
    if (pushed)
      world.contactTest(&probe, cb);
    else
      near->ContactTest(world, probe, cb);
    if (cb.depth <= kRecoverTolerance) break;
    pos += cb.push * (cb.depth + kContactOffset);
    pushed = true;
  }
  if (pushed) near.emplace(around(pos));

  Mover stepped(world, ch, filter, *near, slopeCos);
  btVector3 end = stepped.Move(pos, motion, lift);
  ch.flags = stepped.flags;
  if (lift > 0 && stepped.steepLanding) {
    ch.hits.clear();
    Mover flat(world, ch, filter, *near, slopeCos);
    end = flat.Move(pos, motion, 0);
    ch.flags = flat.flags;
  }
  // A move too short to sweep touches nothing, but the capsule has not left the ground: keep
  // the ground it stood on, or a tiny correction (a platform carry) would cost the next step lift.
  const bool negligible = motion.x * motion.x + motion.y * motion.y + motion.z * motion.z < kMinMove * kMinMove;
  if (!negligible) ch.grounded = (ch.flags & CollisionBelow) != 0;
  ch.settings.position = FromBt(end) - ch.settings.center;
  c.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), end));
  world.updateSingleAabb(c.object.get());
  return ch.flags;
}

ColliderId PhysicsScene::CreateCharacter(const CharacterSettings& settings) {
  auto c = std::make_unique<Collider>();
  c->id = static_cast<ColliderId>(impl_->nextId++);
  c->character = std::make_unique<CharacterData>();
  c->character->settings = settings;
  c->desc.shape = Shape::Capsule(settings.radius, settings.height);
  c->info.kind = ObjectInfo::Kind::Character;
  c->info.collider = c.get();
  c->object = std::make_unique<btCollisionObject>();
  c->object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  c->object->setActivationState(DISABLE_DEACTIVATION);
  impl_->RebuildCharacterShape(*c);
  ColliderId id = c->id;
  impl_->colliders.emplace(static_cast<uint32_t>(id), std::move(c));
  return id;
}

const CharacterSettings* PhysicsScene::GetCharacterSettings(ColliderId id) const {
  Collider* c = impl_->FindCollider(id);
  return c && c->character ? &c->character->settings : nullptr;
}

void PhysicsScene::SetCharacterSettings(ColliderId id, const CharacterSettings& s) {
  Collider* c = impl_->FindCollider(id);
  if (!c || !c->character) return;
  CharacterSettings& old = c->character->settings;
  bool reshape = s.height != old.height || s.radius != old.radius || s.skinWidth != old.skinWidth ||
                 s.layer != old.layer || s.enabled != old.enabled || s.tree != old.tree;
  bool moved = !(s.position == old.position && s.center == old.center);
  if (!s.enabled && old.enabled) impl_->ForgetPairs(id);
  old = s;
  c->desc.shape = Shape::Capsule(s.radius, s.height);
  if (reshape) {
    impl_->RebuildCharacterShape(*c);
  } else if (moved) {
    c->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), CapsuleCenter(s)));
    if (c->inWorld()) impl_->world.updateSingleAabb(c->object.get());
  }
}

CollisionFlags PhysicsScene::MoveCharacter(ColliderId id, Vec3 motion) {
  Collider* c = impl_->FindCollider(id);
  if (!c || !c->character) return CollisionNone;
  impl_->JoinPending();
  return impl_->MoveCharacter(*c, motion);
}

const std::vector<ControllerHit>& PhysicsScene::GetCharacterHits(ColliderId id) const {
  static const std::vector<ControllerHit> kNone;
  Collider* c = impl_->FindCollider(id);
  return c && c->character ? c->character->hits : kNone;
}

CollisionFlags PhysicsScene::GetCharacterFlags(ColliderId id) const {
  Collider* c = impl_->FindCollider(id);
  return c && c->character ? c->character->flags : CollisionNone;
}

bool PhysicsScene::IsCharacterGrounded(ColliderId id) const {
  Collider* c = impl_->FindCollider(id);
  return c && c->character && c->character->grounded;
}

}  // namespace norvo::physics
