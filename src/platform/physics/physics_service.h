#pragma once
// The physics of one world: owns its PhysicsScene, keeps it in step with the objects (poses
// before each physics step, body poses back after it) and hands the step's contacts to the
// components of the objects involved. `Physics` is the game's face of it: queries and layer
// settings on the current world.
//
// Object poses are read once per physics step: a collider moved by code is seen by queries
// only after the next step, except a character controller, which moves at once.
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/engine/world.h"
#include "platform/physics/physics_scene.h"

namespace norvo {

class Collider;
class Rigidbody;
class WheelCollider;

// Components in the order they registered, each removed in constant time: a level unloading
// removes thousands, and erasing each from a vector would cost the level's size every time.
template <class T>
class RegisteredInOrder {
 public:
  void add(T* p) {
    at_[p] = items_.size();
    items_.push_back(p);
  }
  void remove(T* p) {
    auto it = at_.find(p);
    if (it == at_.end()) return;
    items_[it->second] = nullptr;
    at_.erase(it);
    ++holes_;
  }
  // The ones still registered; one removed while the list is walked reads as nullptr.
  const std::vector<T*>& items() const {
    if (holes_ == 0) return items_;
    std::erase(items_, nullptr);
    for (size_t i = 0; i < items_.size(); ++i) at_[items_[i]] = i;
    holes_ = 0;
    return items_;
  }

 private:
  mutable std::vector<T*> items_;
  mutable std::unordered_map<T*, size_t> at_;
  mutable size_t holes_ = 0;
};

// The other side of a collision, as delivered to OnCollisionEnter/Exit.
struct Collision {
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // its body, if any
  SceneObject* gameObject = nullptr;
  Vec3 point;
  Vec3 normal;                     // pointing towards the receiver
  Vec3 relativeVelocity;           // the receiver's velocity minus the other's, at impact
  Transform& transform() const { return gameObject->transform(); }
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  Transform* transform = nullptr;  // the collider's object
};

class PhysicsService : public WorldService {
 public:
  explicit PhysicsService(World& world);
  ~PhysicsService() override;

  physics::PhysicsScene& scene() { return scene_; }
  void fixedStep(float dt) override;

  Collider* FindCollider(physics::ColliderId id) const;
  RaycastHit ToHit(const physics::RaycastHit& hit) const;

  // Registration by the components (their OnEnable/OnDisable).
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void Add(WheelCollider& w);
  void Remove(WheelCollider& w);

  const std::vector<Collider*>& colliders() const { return colliders_.items(); }

 private:
  void SyncBeforeStep();
  // Brings every collider up to date; SyncMovedColliders, only those whose objects moved, when
  // no object changed parent or layer since.
  void SyncAllColliders();
  void SyncMovedColliders(const std::vector<SceneObject*>& moved);
  void SyncAfterStep();
  void Deliver(const physics::ContactEvent& e);

  physics::PhysicsScene scene_;
  RegisteredInOrder<Collider> colliders_;  // enabled colliders, in the order they were enabled
  RegisteredInOrder<Rigidbody> bodies_;
  RegisteredInOrder<WheelCollider> wheels_;
  std::map<physics::ColliderId, Collider*> byId_;
  uint64_t joined_ = 0;  // colliders registered so far
  uint64_t syncedHierarchy_ = 0;
  uint64_t syncedLayers_ = 0;
};

// Queries and settings on the current world's physics; with no current world they find nothing.
class Physics {
 public:
  static std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = physics::kInfinity,
                                           uint32_t layerMask = physics::kDefaultRaycastLayers,
                                           bool hitTriggers = true);
  // Every collider along the ray, in no promised order.
  static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = physics::kInfinity,
                                            uint32_t layerMask = physics::kDefaultRaycastLayers,
                                            bool hitTriggers = true);
  static std::vector<Collider*> OverlapSphere(Vec3 center, float radius,
                                              uint32_t layerMask = physics::kDefaultRaycastLayers,
                                              bool hitTriggers = true);
  // Where a straight-down ray from `point` meets solid ground, if within maxDistance.
  static std::optional<Vec3> FindGround(Vec3 point, float maxDistance = 1000);
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static Vec3 gravity();
  static void SetGravity(Vec3 g);

 private:
  static PhysicsService* Current();
};

}  // namespace norvo
