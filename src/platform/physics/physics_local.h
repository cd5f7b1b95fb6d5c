#pragma once
// The Bullet side of PhysicsScene, shared by physics_scene.cpp (objects and stepping),
// physics_query.cpp (rays and overlaps), character.cpp and wheel.cpp. Not for game code.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/physics_scene.h"

namespace norvo::physics {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }
inline btTransform LocalTransform(Vec3 center, const Quat& rotation) {
  return btTransform(ToBt(rotation), ToBt(center));
}

struct Body;
struct Collider;

// What one Bullet collision object stands for; its userPointer points here.
struct ObjectInfo {
  enum class Kind : uint8_t { Static, Body, BodyTrigger, Character };
  Kind kind = Kind::Static;
  Collider* collider = nullptr;  // every kind but Body
  Body* body = nullptr;          // Body, and the owner of a BodyTrigger
  uint32_t layerBits = 0;        // union of the layers of its colliders, for a quick reject
  int layer = 0;                 // the layer the collision matrix uses
  bool trigger = false;
  bool triggersWithStatic = false;  // ColliderDesc::triggersWithStatic
  uint64_t tree = 0;                // ColliderDesc::tree
  bool pairsWithinTree = false;
  int joiningSlot = -1;          // its place in Impl::joining while it waits to join the world

  static ObjectInfo* Of(const btCollisionObject* o) { return static_cast<ObjectInfo*>(o->getUserPointer()); }
  bool IsDynamicBody() const;
};

// What a query may see. Layers are checked per collider, so the parts of one body can differ.
struct QueryFilter {
  uint32_t layers = kDefaultRaycastLayers;
  bool triggers = true;
  const Body* ignoreBody = nullptr;               // its parts and trigger parts
  const btCollisionObject* ignoreObject = nullptr;

  bool AcceptObject(const btCollisionObject* o) const;
  Collider* AcceptHit(const btCollisionObject* o, int childIndex) const;
};

struct CharacterData {
  CharacterSettings settings;
  std::unique_ptr<btCapsuleShape> sweepShape;  // the capsule grown by the skin width
  std::vector<ControllerHit> hits;
  CollisionFlags flags = CollisionNone;
  bool grounded = false;
};

struct Collider {
  ColliderId id = ColliderId::None;
  ColliderDesc desc;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;   // storage of a static mesh
  std::vector<float> heights;             // storage of a terrain (Bullet does not copy it)
  btTransform offset;                     // shape frame in the owning frame
  std::unique_ptr<btCollisionObject> object;  // null for the solid parts of a body
  ObjectInfo info;
  Body* body = nullptr;
  std::unique_ptr<CharacterData> character;

  bool inWorld() const { return object && object->getBroadphaseHandle() != nullptr; }
};

struct WheelData {
  WheelId id = WheelId::None;
  WheelSettings settings;
  WheelState state;
  float angularVelocity = 0;  // radians per second, positive rolling forward
  float compression = 0;      // suspension travel from fully extended
  float lastCompression = 0;  // as of the step before
  float spin = 0;             // drawn rotation about the axle, degrees
  bool wasGrounded = false;
};

struct Body {
  BodyId id = BodyId::None;
  BodySettings settings;
  std::unique_ptr<btRigidBody> rigid;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<Collider*> parts;     // solid parts; index = compound child index when enabled
  std::vector<Collider*> triggers;  // trigger parts, each with an object of its own
  Vec3 centerOfMass;                // in the object frame, as used
  ObjectInfo info;
  // Velocities before the current step, for impact speeds.
  btVector3 lastLinear{0, 0, 0}, lastAngular{0, 0, 0}, lastCenter{0, 0, 0};
  int groundedWheels = 0;

  btTransform ObjectTransform() const {
    return rigid->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-centerOfMass));
  }
};

// Filters broadphase pairs by the layer matrix and by what can produce contacts at all.
struct PairFilter : btOverlapFilterCallback {
  const uint32_t* matrix = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// Bullet's own pair cache finds the pairs of one proxy by walking every pair of the world, so
// removing the N bodies of a level cost N times its pairs; this one keeps each proxy's partners.
class IndexedPairCache : public btHashedOverlappingPairCache {
 public:
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
  void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
  void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

 private:
  void unlink(btBroadphaseProxy* from, btBroadphaseProxy* partner);
  std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
};

// Bullet recomputes the bounds of every object twice a step (before finding pairs, and we after
// moving the bodies), though only dynamic bodies move in a step: static colliders, kinematic
// bodies, their triggers and characters move where PhysicsScene moves them, which updates their
// bounds there. A level of many still pick-ups and walls paid for them every step.
class SteppedWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void updateAabbs() override;
};

struct PhysicsScene::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  IndexedPairCache pairCache;
  btDbvtBroadphase broadphase{&pairCache};
  btSequentialImpulseConstraintSolver solver;
  SteppedWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  uint32_t layerMatrix[kLayerCount];

  uint32_t nextId = 1;
  // Ordered by id, which is creation order: iteration is reproducible.
  std::map<uint32_t, std::unique_ptr<Collider>> colliders;
  std::map<uint32_t, std::unique_ptr<Body>> bodies;
  std::map<uint32_t, std::unique_ptr<WheelData>> wheels;

  struct PairState {
    uint64_t key;
    bool trigger;
    Vec3 point, normal, relativeVelocity;
    bool operator<(const PairState& o) const { return key < o.key; }
  };
  std::vector<PairState> pairs;  // touching after the last step, sorted by key
  std::unordered_set<uint32_t> forgotten;  // destroyed colliders still in `pairs`, dropped at the next step
  std::vector<ContactEvent> events;

  Collider* FindCollider(ColliderId id) const;
  Body* FindBody(BodyId id) const;
  WheelData* FindWheel(WheelId id) const;

  // Colliders.
  void BuildCollider(Collider& c);
  void ReleaseCollider(Collider& c);
  // Objects join the world in one batch, before the next step or query: Bullet's removal of an
  // object walks every pair of the world, and a body is removed and added again for each of its
  // parts, so a level of N touching bodies joined one by one costs N times its pairs.
  void AddObject(btCollisionObject& o, ObjectInfo& info);
  void RemoveObject(btCollisionObject& o);
  void JoinPending();
  std::vector<btCollisionObject*> joining;  // in the order they were added; removed ones are null
  void ForgetPairs(ColliderId id);
  void Refilter(btCollisionObject& o);

  // Bodies.
  void RebuildBody(Body& b);
  void ApplyBodySettings(Body& b, const btTransform& objectTransform);
  void SyncBodyTriggers(Body& b);

  // Resolves which collider of `o` a hit on child `childIndex` (-1: no child) belongs to.
  static Collider* ColliderOf(const btCollisionObject* o, int childIndex);

  // Queries.
  std::optional<RaycastHit> RayClosest(const btVector3& from, const btVector3& dir, float distance,
                                       const QueryFilter& filter) const;

  // Stepping.
  void CollectContacts();
  void UpdateWheels(float dt);
  void UpdateWheel(WheelData& w, float dt, Body& body);
  Pose WheelPose(const WheelData& w) const;

  // Characters.
  CollisionFlags MoveCharacter(Collider& c, Vec3 motion);
  void RebuildCharacterShape(Collider& c);
};

}  // namespace norvo::physics
