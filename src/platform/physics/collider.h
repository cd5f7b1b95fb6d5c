#pragma once
// Collider components. A collider lives in the physics scene while it is enabled on an active
// object; with a Rigidbody on its object or a parent it is one of that body's parts, else it
// is static. Its layer is its object's layer; sizes follow the object's scale.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/physics/physics_scene.h"

namespace norvo {

class Rigidbody;
class PhysicsService;

class Collider : public Component {
 public:
  bool isTrigger = false;
  // A trigger on a body hears static solid colliders (ground, walls) only when one of the two
  // asks for it (in data, or code that then calls Refresh); static triggers and solid contacts
  // are not affected.
  bool triggersWithStatic = false;
  // A trigger meets the other colliders under its own root object only when one of the two
  // asks for it; a character's own hand and hit boxes are inside its capsule all the time.
  bool pairsWithinTree = false;
  Vec3 center;  // in the object's local space

  Rigidbody* attachedRigidbody() const;
  physics::ColliderId id() const { return *id_; }
  // Its world bounds' centre: the object's point at `center`.
  Vec3 worldCenter() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Rebuilds the collider from its fields, object and body (after a field or parent change).
  virtual void Refresh();
  // Whether its object has moved under another root since it was built.
  bool TreeChanged() const;
  // The shape in world units (scaled), relative to the shape frame.
  virtual physics::Shape shape() const = 0;

 protected:
  friend class PhysicsService;
  // Whether the scene knows it right now.
  bool live() const { return *id_ != physics::ColliderId::None; }
  physics::ColliderDesc Describe() const;
  virtual physics::ColliderId Create(physics::PhysicsScene& scene);
  // Before each step: follow the object if it moved (parts of a body move with the body).
  virtual void SyncPose(physics::PhysicsScene& scene);
  physics::Pose ShapePose() const;
  PerInstance<physics::ColliderId> id_;
  PerInstance<uint64_t> joined_;     // when the service registered it: its place among the others
  PerInstance<int> layer_;           // the layer it was built with
  PerInstance<physics::Pose> pose_;  // the pose it was last given
  // Its object's pose version (plus one, so that 0 is never) when pose_ was taken: a level of
  // many still colliders then costs one comparison each a step.
  PerInstance<uint64_t> poseSeen_;
  void NotePose();
  bool PoseNoted() const;
  // The root object's id it was built with, and the hierarchy version that was checked at.
  mutable PerInstance<uint64_t> tree_;
  mutable PerInstance<uint64_t> treeKnownAt_;
  uint64_t Tree() const;
  // attachedRigidbody's walk, kept: contacts and hits ask for it many times a step. Valid while
  // the world's hierarchy version is the one noted; a body's arrival or leave refreshes it.
  mutable PerInstance<Ref<Rigidbody>> body_;
  mutable PerInstance<uint64_t> bodyKnownAt_;

 private:
  Rigidbody* findRigidbody() const;
};

class BoxCollider : public Collider {
 public:
  Vec3 size = Vec3::one();
  physics::Shape shape() const override;
  void CheckData(DataContext& data) const;  // no part below 0
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  physics::Shape shape() const override;
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;
  int direction = 1;  // 0 = X, 1 = Y, 2 = Z
  physics::Shape shape() const override;
  void CheckData(DataContext& data) const;  // an axis that exists
};

// Triangles in the object's local space; on a body it collides as its convex hull.
class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  physics::Shape shape() const override;
};

// A height-field whose sample (0, 0) is at the object's position. Always static.
class TerrainCollider : public Collider {
 public:
  int samplesX = 0, samplesZ = 0;
  float spacingX = 1, spacingZ = 1;
  std::vector<float> heights;  // samplesX * samplesZ, row by row along X
  physics::Shape shape() const override;
  physics::HeightField field() const;
  // A grid of at least 2 by 2 samples (or none yet), spaced apart, with one height per sample.
  void CheckData(DataContext& data) const;
};

}  // namespace norvo
