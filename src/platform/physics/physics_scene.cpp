// Colliders, bodies, forces, stepping and contact events of PhysicsScene.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "platform/physics/physics_local.h"

namespace norvo::physics {

namespace {

// Solid pairs count as touching a little before they interpenetrate, so a resting contact
// does not flicker between enter and exit.
constexpr float kTouchDistance = 0.01f;
// Bullet reads a mass of zero as static, so ApplyBodySettings raises a dynamic body's mass to at
// least this.
constexpr float kMinMass = 1e-4f;

// The first id fills the high 32 bits, so keys sort by first id and then by second: ids 3 and 5
// give 0x0000000300000005. The caller must put the lower id first, or one pair would get two keys.
uint64_t PairKey(ColliderId a, ColliderId b) {
  return (static_cast<uint64_t>(a) << 32) | static_cast<uint32_t>(b);
}

// These volumes only weight the automatic centre of mass in ApplyBodySettings, so a mesh can make
// do with the volume of its bounding box. Terrain returns 0 and never becomes a body part.
float ShapeVolume(const Shape& s) {
  constexpr float kPi = mathf::Pi;
  switch (s.type) {
    case ShapeType::Box: return std::fabs(s.size.x * s.size.y * s.size.z);
    case ShapeType::Sphere: return 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    case ShapeType::Capsule: {
      // The height includes both round caps. Radius 0.5 and height 2 leave a cylinder of height 1;
      // a height below the diameter leaves 0, and the capsule counts as a sphere.
      float cyl = std::max(0.0f, s.height - 2 * s.radius);
      return kPi * s.radius * s.radius * cyl + 4.0f / 3.0f * kPi * s.radius * s.radius * s.radius;
    }
    case ShapeType::Mesh: {
      if (s.vertices.empty()) return 0;
      Vec3 lo = s.vertices[0], hi = s.vertices[0];
      for (Vec3 v : s.vertices) lo = Min(lo, v), hi = Max(hi, v);
      Vec3 d = hi - lo;
      return d.x * d.y * d.z;
    }
    case ShapeType::Terrain: return 0;
  }
  return 0;
}

btTransform Translation(const btVector3& t) { return btTransform(btQuaternion::getIdentity(), t); }

}  // namespace

Shape Shape::Box(Vec3 size) {
  Shape s;
  s.type = ShapeType::Box;
  s.size = size;
  return s;
}
Shape Shape::Sphere(float radius) {
  Shape s;
  s.type = ShapeType::Sphere;
  s.radius = radius;
  return s;
}
// The height runs from tip to tip. MakeShape reads direction 0 as the X axis and 2 as Z; every
// other value means Y.
Shape Shape::Capsule(float radius, float height, int direction) {
  Shape s;
  s.type = ShapeType::Capsule;
  s.radius = radius;
  s.height = height;
  s.direction = direction;
  return s;
}
Shape Shape::Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices) {
  Shape s;
  s.type = ShapeType::Mesh;
  s.vertices = std::move(vertices);
  s.indices = std::move(indices);
  return s;
}
Shape Shape::Terrain(HeightField field) {
  Shape s;
  s.type = ShapeType::Terrain;
  s.terrain = std::move(field);
  return s;
}

// A trigger on a body has info.body set too, but its kind is BodyTrigger, so it does not count as
// something the solver moves.
bool ObjectInfo::IsDynamicBody() const {
  return kind == Kind::Body && body && !body->settings.isKinematic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* pa, btBroadphaseProxy* pb) const {
  const ObjectInfo* a = ObjectInfo::Of(static_cast<btCollisionObject*>(pa->m_clientObject));
  const ObjectInfo* b = ObjectInfo::Of(static_cast<btCollisionObject*>(pb->m_clientObject));
  if (!a || !b) return false;
  if (!(matrix[a->layer] & (1u << b->layer))) return false;
  if (a->body && a->body == b->body) return false;  // a body and its own trigger parts
  const bool aStatic = a->kind == ObjectInfo::Kind::Static, bStatic = b->kind == ObjectInfo::Kind::Static;
  if (aStatic && bStatic) return false;
  if (a->trigger || b->trigger) {
    if (a->tree != 0 && a->tree == b->tree && !a->pairsWithinTree && !b->pairsWithinTree) return false;
    // A moving trigger against static solid geometry (ground, walls) only where someone asked
    // for it; static triggers are zones on moving things (a hand, hit boxes) and stay paired.
    const bool movingTriggerOnStatic = (a->trigger && !aStatic && bStatic && !b->trigger) ||
                                       (b->trigger && !bStatic && aStatic && !a->trigger);
    return !movingTriggerOnStatic || a->triggersWithStatic || b->triggersWithStatic;
  }
  // Solid contacts need something that the solver moves; characters sweep on their own.
  return a->IsDynamicBody() || b->IsDynamicBody();
}

void SteppedWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i)
    if (!m_collisionObjects[i]->isStaticOrKinematicObject()) updateSingleAabb(m_collisionObjects[i]);
}

// The filter keeps a pointer to the scene's own layer matrix, so later edits reach new pairs
// without another assignment. Every layer starts out colliding with every other.
PhysicsScene::Impl::Impl() {
  std::fill(std::begin(layerMatrix), std::end(layerMatrix), kAllLayers);
  filter.matrix = layerMatrix;
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  world.setGravity(btVector3(0, -9.81f, 0));
}

PhysicsScene::Impl::~Impl() {
  // Objects must leave the world before their shapes go.
  for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i)
    world.removeCollisionObject(world.getCollisionObjectArray()[i]);
}

Collider* PhysicsScene::Impl::FindCollider(ColliderId id) const {
  auto it = colliders.find(static_cast<uint32_t>(id));
  return it == colliders.end() ? nullptr : it->second.get();
}
Body* PhysicsScene::Impl::FindBody(BodyId id) const {
  auto it = bodies.find(static_cast<uint32_t>(id));
  return it == bodies.end() ? nullptr : it->second.get();
}
WheelData* PhysicsScene::Impl::FindWheel(WheelId id) const {
  auto it = wheels.find(static_cast<uint32_t>(id));
  return it == wheels.end() ? nullptr : it->second.get();
}

// A body is a single Bullet object for all its solid parts, so the child index of the contact
// tells which collider was touched. Other objects map to exactly one collider and ignore the
// index. The child's user pointer is the one BuildCollider sets.
Collider* PhysicsScene::Impl::ColliderOf(const btCollisionObject* o, int childIndex) {
  const ObjectInfo* info = ObjectInfo::Of(o);
  if (!info) return nullptr;
  if (info->kind != ObjectInfo::Kind::Body) return info->collider;
  const btCompoundShape* compound = info->body->compound.get();
  if (!compound || childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
  return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

void PhysicsScene::Impl::AddObject(btCollisionObject& o, ObjectInfo& info) {
  o.setUserPointer(&info);
  if (info.joiningSlot >= 0) return;
  info.joiningSlot = static_cast<int>(joining.size());
  joining.push_back(&o);
}

void PhysicsScene::Impl::JoinPending() {
  for (btCollisionObject* o : joining) {
    if (!o) continue;
    ObjectInfo::Of(o)->joiningSlot = -1;
    if (auto* rigid = btRigidBody::upcast(o))
      world.addRigidBody(rigid);
    else
      world.addCollisionObject(o);
  }
  joining.clear();
}

void PhysicsScene::Impl::RemoveObject(btCollisionObject& o) {
  if (ObjectInfo* info = ObjectInfo::Of(&o); info && info->joiningSlot >= 0) {
    joining[static_cast<size_t>(info->joiningSlot)] = nullptr;
    info->joiningSlot = -1;
    return;
  }
  if (!o.getBroadphaseHandle()) return;
  if (auto* rigid = btRigidBody::upcast(&o))
    world.removeRigidBody(rigid);
  else
    world.removeCollisionObject(&o);
}

// A new broadphase proxy is the only sure way to make Bullet forget and re-find its pairs.
void PhysicsScene::Impl::Refilter(btCollisionObject& o) {
  if (!o.getBroadphaseHandle()) return;
  ObjectInfo* info = ObjectInfo::Of(&o);
  RemoveObject(o);
  AddObject(o, *info);
}

// Once per step rather than per collider: a level unloading would otherwise walk the touching
// pairs once for each of its colliders.
void PhysicsScene::Impl::ForgetPairs(ColliderId id) { forgotten.insert(static_cast<uint32_t>(id)); }

btBroadphasePair* IndexedPairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  const int before = getNumOverlappingPairs();
  btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
  if (pair && getNumOverlappingPairs() > before) {
    partners_[a].push_back(b);
    partners_[b].push_back(a);
  }
  return pair;
}

void* IndexedPairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
  const int before = getNumOverlappingPairs();
  void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
  if (getNumOverlappingPairs() < before) {
    unlink(a, b);
    unlink(b, a);
  }
  return info;
}

void IndexedPairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto it = partners_.find(proxy);
  if (it == partners_.end()) return;
  const std::vector<btBroadphaseProxy*> partners = it->second;
  for (btBroadphaseProxy* partner : partners) removeOverlappingPair(proxy, partner, dispatcher);
}

void IndexedPairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
  auto it = partners_.find(proxy);
  if (it == partners_.end()) return;
  for (btBroadphaseProxy* partner : it->second)
    if (btBroadphasePair* pair = findPair(proxy, partner)) cleanOverlappingPair(*pair, dispatcher);
}

void IndexedPairCache::unlink(btBroadphaseProxy* from, btBroadphaseProxy* partner) {
  auto it = partners_.find(from);
  if (it == partners_.end()) return;
  std::vector<btBroadphaseProxy*>& list = it->second;
  auto at = std::find(list.begin(), list.end(), partner);
  if (at != list.end()) {
    *at = list.back();
    list.pop_back();
  }
  if (list.empty()) partners_.erase(it);
}

namespace {

// Bullet shape for a description; terrain and meshes keep their storage in the collider.
// `centering` receives the shift from the shape's own origin to the description's origin.
std::unique_ptr<btCollisionShape> MakeShape(const Shape& s, bool onBody, Collider& c, btTransform& centering) {
  centering.setIdentity();
  switch (s.type) {
    case ShapeType::Box: {
      btVector3 half(std::fabs(s.size.x) / 2, std::fabs(s.size.y) / 2, std::fabs(s.size.z) / 2);
      // The floor keeps a flat box, such as one with size.y = 0, from becoming a degenerate shape.
      half.setMax(btVector3(1e-4f, 1e-4f, 1e-4f));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, half[half.minAxis()] * 0.5f));
      return box;
    }
    case ShapeType::Sphere: return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    case ShapeType::Capsule: {
      float r = std::max(s.radius, 1e-4f);
      // Bullet wants the height of the cylinder between the cap centres, not the full height:
      // radius 0.5 and height 2 give 1.
      float cyl = std::max(0.0f, s.height - 2 * r);
      if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
      if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
      return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ShapeType::Mesh: {
      size_t n = s.vertices.size();
      // Bullet's triangle mesh shape cannot be used on moving bodies, so there a mesh turns into
      // its convex hull and hollows are filled. The bounds are recalculated once after the last
      // point instead of at every point.
      if (onBody) {
        if (n == 0) break;
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 v : s.vertices) hull->addPoint(ToBt(v), false);
        hull->recalcLocalAabb();
        return hull;
      }
      auto mesh = std::make_unique<btTriangleMesh>();
      // The loop condition drops an incomplete triple at the end: with 7 indices, only the
      // triangles at 0 and 3 are read.
      for (size_t i = 0; i + 2 < s.indices.size(); i += 3) {
        uint32_t a = s.indices[i], b = s.indices[i + 1], d = s.indices[i + 2];
        if (a >= n || b >= n || d >= n) continue;  // malformed data: drop the triangle
        mesh->addTriangle(ToBt(s.vertices[a]), ToBt(s.vertices[b]), ToBt(s.vertices[d]));
      }
      if (mesh->getNumTriangles() == 0) break;
      auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      // The BVH shape refers to the triangle data without copying it, so the collider must own the
      // mesh for as long as the shape exists.
      c.mesh = std::move(mesh);
      return shape;
    }
    case ShapeType::Terrain: {
      const HeightField& f = s.terrain;
      // A grid needs at least two samples each way and exactly samplesX times samplesZ heights.
      // Anything else falls through to the empty shape; passing the check also guarantees that
      // minmax_element below has elements to look at.
      if (f.samplesX < 2 || f.samplesZ < 2 ||
          f.heights.size() != static_cast<size_t>(f.samplesX) * static_cast<size_t>(f.samplesZ))
        break;
      // Bullet reads the heights through a raw pointer, so the shape is built on the collider's
      // own copy, which must not be resized while the shape lives.
      c.heights = f.heights;
      auto [lo, hi] = std::minmax_element(c.heights.begin(), c.heights.end());
      // A perfectly flat field would have no vertical extent, so its upper bound is raised by a
      // millimetre-sized step of 1e-3. With 5 by 5 samples, spacing 2 and heights from 0 to 10,
      // the shift below is (4, 5, 4).
      float minH = *lo, maxH = std::max(*hi, *lo + 1e-3f);
      auto shape = std::make_unique<btHeightfieldTerrainShape>(f.samplesX, f.samplesZ, c.heights.data(), minH,
                                                              maxH, 1, false);
      shape->setLocalScaling(btVector3(f.spacingX, 1, f.spacingZ));
      // Bullet centres a height field on its bounds; ours starts at sample (0, 0).
      centering.setOrigin(btVector3((f.samplesX - 1) * f.spacingX / 2, (minH + maxH) / 2,
                                    (f.samplesZ - 1) * f.spacingZ / 2));
      return shape;
    }
  }
  // Descriptions without usable geometry end here. The collider still has a valid shape object, so
  // the rest of the code needs no null check, but it touches nothing.
  return std::make_unique<btEmptyShape>();
}

}  // namespace

void PhysicsScene::Impl::BuildCollider(Collider& c) {
  const ColliderDesc& d = c.desc;
  Body* body = d.shape.type == ShapeType::Terrain ? nullptr : FindBody(d.body);
  btTransform centering;
  c.shape = MakeShape(d.shape, body != nullptr, c, centering);
  c.shape->setUserPointer(&c);
  c.offset = LocalTransform(d.center, d.rotation) * centering;
  c.body = body;
  c.info = ObjectInfo{};
  c.info.collider = &c;
  c.info.layer = std::clamp(d.layer, 0, kLayerCount - 1);
  c.info.layerBits = 1u << c.info.layer;
  c.info.trigger = d.isTrigger;
  c.info.triggersWithStatic = d.triggersWithStatic;
  c.info.tree = d.tree;
  c.info.pairsWithinTree = d.pairsWithinTree;

  if (body && !d.isTrigger) {
    body->parts.push_back(&c);
    RebuildBody(*body);
    return;
  }
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  int flags = d.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
  if (body) {
    body->triggers.push_back(&c);
    c.info.kind = ObjectInfo::Kind::BodyTrigger;
    c.info.body = body;
    c.object->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    c.object->setActivationState(DISABLE_DEACTIVATION);
    c.object->setWorldTransform(body->ObjectTransform() * c.offset);
  } else {
    c.object->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
    c.object->setWorldTransform(ToBt(d.pose) * c.offset);
  }
  if (d.enabled) AddObject(*c.object, c.info);
}

// Undoes BuildCollider but keeps the id and the description, so the collider can be built again or
// erased. It leaves the body's lists before the rebuild, otherwise the new compound would pick up
// the shape again. The shape goes before the mesh and heights it refers to.
void PhysicsScene::Impl::ReleaseCollider(Collider& c) {
  if (c.object) RemoveObject(*c.object);
  if (Body* b = c.body) {
    std::erase(b->triggers, &c);
    if (std::erase(b->parts, &c)) {
      // The compound still points at this shape: rebuild before the shape goes.
      RebuildBody(*b);
    }
  }
  c.object.reset();
  c.shape.reset();
  c.mesh.reset();
  c.heights.clear();
  c.body = nullptr;
}

void PhysicsScene::Impl::RebuildBody(Body& b) {
  // The pose of the object, not of the mass centre, is carried over, because the rebuild may shift
  // the centre of mass and the parts must not jump. It has to be read before ApplyBodySettings
  // overwrites centerOfMass.
  btTransform objectT = b.rigid ? b.ObjectTransform() : btTransform::getIdentity();
  btVector3 linear = b.rigid ? b.rigid->getLinearVelocity() : btVector3(0, 0, 0);
  btVector3 angular = b.rigid ? b.rigid->getAngularVelocity() : btVector3(0, 0, 0);
  // ApplyBodySettings ends by adding the body to the world, so it must be out of it by then. The
  // new proxy also makes Bullet test the pairs again under the new layer and kind.
  if (b.rigid) RemoveObject(*b.rigid);
  ApplyBodySettings(b, objectT);
  if (!b.settings.isKinematic) {
    b.rigid->setLinearVelocity(linear);
    b.rigid->setAngularVelocity(angular);
  }
}

// (Re)creates the compound and the Bullet body from the settings and the enabled solid parts,
// with the object at `objectT`.
void PhysicsScene::Impl::ApplyBodySettings(Body& b, const btTransform& objectT) {
  const BodySettings& s = b.settings;
  Vec3 com = s.centerOfMass;
  // The centre is the mean of the part origins weighted by volume. A box of volume 1 at x = 0 and
  // one of volume 3 at x = 2 give (0 * 1 + 2 * 3) / 4 = 1.5. The small floor on each volume keeps
  // flat parts in the mean; without enabled parts the centre is the object's origin.
  if (s.automaticCenterOfMass) {
    float total = 0;
    Vec3 sum;
    for (Collider* p : b.parts) {
      if (!p->desc.enabled) continue;
      float v = std::max(ShapeVolume(p->desc.shape), 1e-6f);
      sum += FromBt(p->offset.getOrigin()) * v;
      total += v;
    }
    com = total > 0 ? sum / total : Vec3{};
  }
  b.centerOfMass = com;

  auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
  b.info.layerBits = 0;
  for (Collider* p : b.parts) {
    if (!p->desc.enabled) continue;
    // Bullet takes a body's origin as its centre of mass, so the parts are shifted back by it.
    // With the centre at x = 1.5, a part at x = 2 sits at 0.5 in the compound, and the body
    // transform set below adds the 1.5 again.
    compound->addChildShape(Translation(ToBt(-com)) * p->offset, p->shape.get());
    b.info.layerBits |= p->info.layerBits;
  }
  float mass = std::max(s.mass, kMinMass);
  btVector3 inertia(0, 0, 0);
  // A body without parts keeps zero inertia, which Bullet treats as an infinite resistance to
  // turning: it can move but not rotate.
  if (compound->getNumChildShapes() > 0) compound->calculateLocalInertia(mass, inertia);

  if (!b.rigid) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), inertia);
    b.rigid = std::make_unique<btRigidBody>(info);
  }
  b.rigid->setCollisionShape(compound.get());
  b.compound = std::move(compound);  // the old compound goes only after the body let go of it
  b.rigid->setDamping(0, 0);         // drag is ours (see Step)
  b.rigid->setMassProps(s.isKinematic ? 0 : mass, s.isKinematic ? btVector3(0, 0, 0) : inertia);
  // setMassProps marks a massless body static; kinematic is what we mean.
  int flags = b.rigid->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (s.isKinematic) {
    b.rigid->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.rigid->setActivationState(DISABLE_DEACTIVATION);
    b.rigid->setLinearVelocity(btVector3(0, 0, 0));
    b.rigid->setAngularVelocity(btVector3(0, 0, 0));
  } else {
    b.rigid->setCollisionFlags(flags);
    b.rigid->forceActivationState(ACTIVE_TAG);
    b.rigid->setDeactivationTime(0);
  }
  if (s.useGravity) {
    b.rigid->setFlags(b.rigid->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  } else {
    // The flag stops addRigidBody from assigning the world's gravity, and the zero clears what an
    // earlier setup may have left on the body. Both must happen before AddObject.
    b.rigid->setFlags(b.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.rigid->setGravity(btVector3(0, 0, 0));
  }
  btTransform t = objectT * Translation(ToBt(com));
  b.rigid->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the difference between these two transforms.
  // Setting both keeps a rebuild from looking like motion.
  b.rigid->setInterpolationWorldTransform(t);
  b.rigid->updateInertiaTensor();
  b.info.kind = ObjectInfo::Kind::Body;
  b.info.body = &b;
  b.info.layer = std::clamp(s.layer, 0, kLayerCount - 1);
  AddObject(*b.rigid, b.info);
  SyncBodyTriggers(b);
}

// Body triggers are separate world objects which Bullet does not carry along, so this must run
// whenever the body's pose or its rebuilt state changes. Disabled triggers get the new transform
// as well, but have no bounds to update.
void PhysicsScene::Impl::SyncBodyTriggers(Body& b) {
  btTransform objectT = b.ObjectTransform();
  for (Collider* t : b.triggers) {
    t->object->setWorldTransform(objectT * t->offset);
    if (t->inWorld()) world.updateSingleAabb(t->object.get());
  }
}

// ---- contacts ----

namespace {

// Uses the velocities that Step saved before the simulation, because by the time contacts are
// collected the solver has already taken out the approach speed. Colliders without a body and
// kinematic bodies count as standing still.
btVector3 VelocityBefore(const Collider& c, const btVector3& point) {
  const Body* b = c.body;
  if (!b || b->settings.isKinematic) return btVector3(0, 0, 0);
  return b->lastLinear + b->lastAngular.cross(point - b->lastCenter);
}

}  // namespace

void PhysicsScene::Impl::CollectContacts() {
  if (!forgotten.empty()) {
    std::erase_if(pairs, [&](const PairState& p) {
      return forgotten.count(static_cast<uint32_t>(p.key >> 32)) || forgotten.count(static_cast<uint32_t>(p.key));
    });
    forgotten.clear();
  }
  std::vector<PairState> now;
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const ObjectInfo* ia = ObjectInfo::Of(m->getBody0());
    const ObjectInfo* ib = ObjectInfo::Of(m->getBody1());
    if (!ia || !ib) continue;
    bool trigger = ia->trigger || ib->trigger;
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      Collider* ca = ColliderOf(m->getBody0(), pt.m_index0);
      Collider* cb = ColliderOf(m->getBody1(), pt.m_index1);
      if (!ca || !cb || ca == cb) continue;
      btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      btVector3 normal = pt.m_normalWorldOnB;  // from B towards A
      if (ca->id > cb->id) {
        std::swap(ca, cb);
        normal = -normal;
      }
      btVector3 rel = VelocityBefore(*ca, point) - VelocityBefore(*cb, point);
      now.push_back({PairKey(ca->id, cb->id), trigger, FromBt(point), FromBt(normal), FromBt(rel)});
    }
  }
  // One record per pair: the first point seen stands for the contact.
  std::stable_sort(now.begin(), now.end());
  now.erase(std::unique(now.begin(), now.end(), [](const PairState& a, const PairState& b) { return a.key == b.key; }),
            now.end());

  events.clear();
  auto emit = [this](ContactType type, const PairState& p) {
    events.push_back({type, static_cast<ColliderId>(p.key >> 32), static_cast<ColliderId>(p.key & 0xffffffffu),
                      p.point, p.normal, p.relativeVelocity});
  };
  size_t i = 0, j = 0;
  while (i < pairs.size() || j < now.size()) {
    if (j == now.size() || (i < pairs.size() && pairs[i].key < now[j].key)) {
      emit(pairs[i].trigger ? ContactType::TriggerExit : ContactType::CollisionExit, pairs[i]);
      ++i;
    } else if (i == pairs.size() || now[j].key < pairs[i].key) {
      emit(now[j].trigger ? ContactType::TriggerEnter : ContactType::CollisionEnter, now[j]);
      ++j;
    } else {
      if (now[j].trigger) emit(ContactType::TriggerStay, now[j]);
      ++i, ++j;
    }
  }
  pairs = std::move(now);
}

// ---- PhysicsScene ----

PhysicsScene::PhysicsScene() : impl_(std::make_unique<Impl>()) {}
PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::Step(float dt) {
  if (!(dt > 0)) return;
  Impl& m = *impl_;
  m.JoinPending();
  for (auto& [id, b] : m.bodies) {
    btRigidBody& r = *b->rigid;
    if (!b->settings.isKinematic && r.isActive()) {
      r.setLinearVelocity(r.getLinearVelocity() * std::max(0.0f, 1 - b->settings.drag * dt));
      r.setAngularVelocity(r.getAngularVelocity() * std::max(0.0f, 1 - b->settings.angularDrag * dt));
    }
  }
  m.UpdateWheels(dt);
  for (auto& [id, b] : m.bodies) {
    b->lastLinear = b->rigid->getLinearVelocity();
    b->lastAngular = b->rigid->getAngularVelocity();
    b->lastCenter = b->rigid->getCenterOfMassPosition();
  }
  m.world.stepSimulation(dt, 0, dt);
  // Bullet leaves the bounds where they were before integration; queries need the new ones.
  m.world.updateAabbs();
  // Only dynamic bodies move in a step; a kinematic one's triggers followed it in SetBodyPose.
  for (auto& [id, b] : m.bodies)
    if (!b->settings.isKinematic && !b->triggers.empty()) m.SyncBodyTriggers(*b);
  m.CollectContacts();
}

void PhysicsScene::SetGravity(Vec3 g) { impl_->world.setGravity(ToBt(g)); }
Vec3 PhysicsScene::gravity() const { return FromBt(impl_->world.getGravity()); }

void PhysicsScene::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
  Impl& m = *impl_;
  if (GetLayerCollision(a, b) == collide) return;
  if (collide) {
    m.layerMatrix[a] |= 1u << b;
    m.layerMatrix[b] |= 1u << a;
  } else {
    m.layerMatrix[a] &= ~(1u << b);
    m.layerMatrix[b] &= ~(1u << a);
  }
  // Refilter removes and adds each object, which reorders the world's array, so the loop runs over
  // a copy. Existing pairs would otherwise keep the answer they got under the old matrix.
  std::vector<btCollisionObject*> all(m.world.getCollisionObjectArray().size());
  for (int i = 0; i < m.world.getNumCollisionObjects(); ++i) all[i] = m.world.getCollisionObjectArray()[i];
  for (btCollisionObject* o : all) m.Refilter(*o);
}

bool PhysicsScene::GetLayerCollision(int a, int b) const {
  if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
  return (impl_->layerMatrix[a] >> b) & 1u;
}

// The reference is to the scene's own list, which the next Step clears and refills.
const std::vector<ContactEvent>& PhysicsScene::Contacts() const { return impl_->events; }

ColliderId PhysicsScene::CreateCollider(const ColliderDesc& desc) {
  auto c = std::make_unique<Collider>();
  c->id = static_cast<ColliderId>(impl_->nextId++);
  c->desc = desc;
  impl_->BuildCollider(*c);
  ColliderId id = c->id;
  impl_->colliders.emplace(static_cast<uint32_t>(id), std::move(c));
  return id;
}

void PhysicsScene::DestroyCollider(ColliderId id) {
  Collider* c = impl_->FindCollider(id);
  if (!c) return;
  impl_->ForgetPairs(id);
  impl_->ReleaseCollider(*c);
  impl_->colliders.erase(static_cast<uint32_t>(id));
}

const ColliderDesc* PhysicsScene::GetColliderDesc(ColliderId id) const {
  Collider* c = impl_->FindCollider(id);
  return c && !c->character ? &c->desc : nullptr;
}

// A solid body part makes its body rebuild twice, first without the collider and then with it.
// Pairs are kept, so a touch that goes on causes no new enter event; on disabling they are
// dropped, so no exit event follows.
void PhysicsScene::UpdateCollider(ColliderId id, const ColliderDesc& desc) {
  Collider* c = impl_->FindCollider(id);
  if (!c || c->character) return;
  impl_->ReleaseCollider(*c);
  c->desc = desc;
  impl_->BuildCollider(*c);
  if (!desc.enabled) impl_->ForgetPairs(id);
}

void PhysicsScene::SetColliderEnabled(ColliderId id, bool enabled) {
  Collider* c = impl_->FindCollider(id);
  if (!c || c->desc.enabled == enabled) return;
  if (c->character) {
    CharacterSettings s = c->character->settings;
    s.enabled = enabled;
    SetCharacterSettings(id, s);
    return;
  }
  ColliderDesc d = c->desc;
  d.enabled = enabled;
  UpdateCollider(id, d);
}

void PhysicsScene::SetColliderPose(ColliderId id, const Pose& pose) {
  Collider* c = impl_->FindCollider(id);
  if (!c) return;
  if (c->character) {
    CharacterSettings s = c->character->settings;
    s.position = pose.position;
    SetCharacterSettings(id, s);
    return;
  }
  // Solid body parts have no object of their own, so this return also protects the dereference
  // below.
  if (c->body) return;
  c->desc.pose = pose;
  c->object->setWorldTransform(ToBt(pose) * c->offset);
  if (c->inWorld()) impl_->world.updateSingleAabb(c->object.get());
}

BodyId PhysicsScene::GetColliderBody(ColliderId id) const {
  Collider* c = impl_->FindCollider(id);
  return c && c->body ? c->body->id : BodyId::None;
}

std::vector<ColliderId> PhysicsScene::colliders() const {
  std::vector<ColliderId> out;
  out.reserve(impl_->colliders.size());
  for (auto& [id, c] : impl_->colliders) out.push_back(c->id);
  return out;
}

BodyId PhysicsScene::CreateBody(const BodyDesc& desc) {
  auto b = std::make_unique<Body>();
  b->id = static_cast<BodyId>(impl_->nextId++);
  b->settings = desc.settings;
  impl_->ApplyBodySettings(*b, ToBt(desc.pose));
  BodyId id = b->id;
  impl_->bodies.emplace(static_cast<uint32_t>(id), std::move(b));
  return id;
}

// Hands the attached colliders back to the scene as static ones before the body goes. Wheels that
// name the body stay registered and only lose their state.
void PhysicsScene::DestroyBody(BodyId id) {
  Body* b = impl_->FindBody(id);
  if (!b) return;
  Pose pose = FromBt(b->ObjectTransform());
  // ReleaseCollider erases entries from the body's own lists, so the loop needs a copy. The pose
  // is read earlier, before any rebuild.
  std::vector<Collider*> attached = b->parts;
  attached.insert(attached.end(), b->triggers.begin(), b->triggers.end());
  for (Collider* c : attached) {
    impl_->ReleaseCollider(*c);
    // The body is still registered at this point, so BuildCollider would attach the collider to it
    // again if its id stayed in the description. The offset from centre and rotation is applied on
    // top of the body's pose, which leaves the collider where it was.
    c->desc.body = BodyId::None;
    c->desc.pose = pose;
    impl_->BuildCollider(*c);
  }
  impl_->RemoveObject(*b->rigid);
  for (auto& [wid, w] : impl_->wheels)
    if (w->settings.body == id) w->state = WheelState{};
  impl_->bodies.erase(static_cast<uint32_t>(id));
}

const BodySettings* PhysicsScene::GetBodySettings(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b ? &b->settings : nullptr;
}

void PhysicsScene::SetBodySettings(BodyId id, const BodySettings& settings) {
  Body* b = impl_->FindBody(id);
  if (!b) return;
  // Drag is applied by the step itself (Bullet's damping stays 0), so a change of drag alone — a
  // car sets it from its speed every step — needs no rebuild, which would take the body out of
  // the world and drop its contact manifolds.
  BodySettings sameDrag = settings;
  sameDrag.drag = b->settings.drag;
  sameDrag.angularDrag = b->settings.angularDrag;
  const bool dragOnly = sameDrag == b->settings;
  b->settings = settings;
  if (!dragOnly) impl_->RebuildBody(*b);
}

Pose PhysicsScene::GetBodyPose(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b ? FromBt(b->ObjectTransform()) : Pose{};
}

void PhysicsScene::SetBodyPose(BodyId id, const Pose& pose) {
  Body* b = impl_->FindBody(id);
  if (!b) return;
  btTransform t = ToBt(pose) * Translation(ToBt(b->centerOfMass));
  b->rigid->setWorldTransform(t);
  // A kinematic body keeps its previous transform as the start of this motion, so Bullet
  // derives the velocity it pushes with; a dynamic body is teleported.
  if (!b->settings.isKinematic) {
    b->rigid->setInterpolationWorldTransform(t);
    b->rigid->activate(true);
  }
  if (b->rigid->getBroadphaseHandle()) impl_->world.updateSingleAabb(b->rigid.get());
  impl_->SyncBodyTriggers(*b);
}

Vec3 PhysicsScene::GetVelocity(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b ? FromBt(b->rigid->getLinearVelocity()) : Vec3{};
}

void PhysicsScene::SetVelocity(BodyId id, Vec3 v) {
  Body* b = impl_->FindBody(id);
  // Bullet derives the velocity of a kinematic body from its pose changes, so a value set here is
  // ignored. A dynamic body is woken as well, since a sleeping one is not integrated.
  if (!b || b->settings.isKinematic) return;
  b->rigid->setLinearVelocity(ToBt(v));
  b->rigid->activate(true);
}

Vec3 PhysicsScene::GetAngularVelocity(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b ? FromBt(b->rigid->getAngularVelocity()) : Vec3{};
}

void PhysicsScene::SetAngularVelocity(BodyId id, Vec3 w) {
  Body* b = impl_->FindBody(id);
  if (!b || b->settings.isKinematic) return;
  b->rigid->setAngularVelocity(ToBt(w));
  b->rigid->activate(true);
}

Vec3 PhysicsScene::GetPointVelocity(BodyId id, Vec3 p) const {
  Body* b = impl_->FindBody(id);
  if (!b) return {};
  // Bullet expects the arm from the mass centre in world axes and adds the spin's share to the
  // linear velocity: a spin of (0, 2, 0) and an arm of (1, 0, 0) add (0, 0, -2).
  return FromBt(b->rigid->getVelocityInLocalPoint(ToBt(p) - b->rigid->getCenterOfMassPosition()));
}

Vec3 PhysicsScene::GetWorldCenterOfMass(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b ? FromBt(b->rigid->getCenterOfMassPosition()) : Vec3{};
}

bool PhysicsScene::IsSleeping(BodyId id) const {
  Body* b = impl_->FindBody(id);
  return b && b->rigid->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsScene::WakeUp(BodyId id) {
  if (Body* b = impl_->FindBody(id)) b->rigid->activate(true);
}

namespace {

// The mode's value as a force (continuous) or an impulse (instant), in Bullet's terms.
struct Push {
  btVector3 amount;
  bool instant;
};

// Bullet divides by mass when it applies a force or impulse, so the modes that ignore mass are
// multiplied by it first. Acceleration 5 on mass 2 becomes force 10, which yields 5 again. An
// inverse mass of zero makes those two modes push with nothing.
Push ToPush(const btRigidBody& r, Vec3 v, ForceMode mode) {
  float mass = r.getInvMass() > 0 ? 1.0f / r.getInvMass() : 0.0f;
  switch (mode) {
    case ForceMode::Force: return {ToBt(v), false};
    case ForceMode::Acceleration: return {ToBt(v) * mass, false};
    case ForceMode::Impulse: return {ToBt(v), true};
    case ForceMode::VelocityChange: return {ToBt(v) * mass, true};
  }
  return {ToBt(v), false};
}

}  // namespace

void PhysicsScene::AddForce(BodyId id, Vec3 force, ForceMode mode) {
  Body* b = impl_->FindBody(id);
  if (!b || b->settings.isKinematic) return;
  btRigidBody& r = *b->rigid;
  r.activate(true);
  Push p = ToPush(r, force, mode);
  if (p.instant)
    r.applyCentralImpulse(p.amount);
  else
    r.applyCentralForce(p.amount);
}

void PhysicsScene::AddForceAtPosition(BodyId id, Vec3 force, Vec3 position, ForceMode mode) {
  Body* b = impl_->FindBody(id);
  if (!b || b->settings.isKinematic) return;
  btRigidBody& r = *b->rigid;
  r.activate(true);
  Push p = ToPush(r, force, mode);
  btVector3 arm = ToBt(position) - r.getCenterOfMassPosition();
  if (p.instant)
    r.applyImpulse(p.amount, arm);
  else
    r.applyForce(p.amount, arm);
}

void PhysicsScene::AddTorque(BodyId id, Vec3 torque, ForceMode mode) {
  Body* b = impl_->FindBody(id);
  if (!b || b->settings.isKinematic) return;
  btRigidBody& r = *b->rigid;
  r.activate(true);
  btVector3 t = ToBt(torque);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // Angular acceleration to torque needs the inertia; a body without parts has none.
    const btMatrix3x3& inv = r.getInvInertiaTensorWorld();
    if (std::fabs(inv.determinant()) < 1e-12f) return;
    // Inverting the inverse tensor gives the inertia in world axes. Bullet multiplies the torque
    // by the inverse again, which leaves the change in spin that was asked for.
    t = inv.inverse() * t;
  }
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
    r.applyTorqueImpulse(t);
  else
    r.applyTorque(t);
}

void PhysicsScene::AddExplosionForce(BodyId id, float force, Vec3 position, float radius, float upwardsModifier,
                                     ForceMode mode) {
  Body* b = impl_->FindBody(id);
  if (!b || b->settings.isKinematic) return;
  btVector3 lo, hi;
  b->rigid->getAabb(lo, hi);
  btVector3 centre = ToBt(position);
  // Clamping the centre into the body's bounds gives their nearest point. A centre inside the
  // bounds is its own nearest point, so the distance is 0 and the push has full strength.
  btVector3 nearest = centre;
  nearest.setMax(lo);
  nearest.setMin(hi);
  float distance = (nearest - centre).length();
  if (radius > 0 && distance > radius) return;
  // Only the direction uses the lowered centre; distance and fall-off use the real one. Centre (0,
  // 0, 0), modifier 2 and nearest point (3, 0, 0) give the direction (3, 2, 0), which lifts.
  btVector3 dir = nearest - (centre - btVector3(0, upwardsModifier, 0));
  // A centre inside the bounds with no upward modifier leaves no direction, so the push goes
  // towards the mass centre, or straight up if that coincides too. Normalizing a zero vector below
  // would be undefined.
  if (dir.length2() < 1e-10f) dir = b->rigid->getCenterOfMassPosition() - centre;
  if (dir.length2() < 1e-10f) dir = btVector3(0, 1, 0);
  // With radius 10 and distance 4 the factor is 0.6, so a force of 100 pushes with 60. A radius of
  // zero or less means full force at any distance.
  float falloff = radius > 0 ? 1 - distance / radius : 1;
  AddForceAtPosition(id, FromBt(dir.normalized() * (force * falloff)), FromBt(nearest), mode);
}

}  // namespace norvo::physics
