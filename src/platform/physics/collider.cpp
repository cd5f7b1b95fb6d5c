#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_COMPONENT(Collider, Component) {
  type.fields<&Self::isTrigger, &Self::triggersWithStatic, &Self::pairsWithinTree, &Self::center>();
}
NORVO_COMPONENT(BoxCollider, Collider) { type.fields<&Self::size>().dataCheck<&Self::CheckData>(); }
NORVO_COMPONENT(SphereCollider, Collider) { type.fields<&Self::radius>().nonNegative<&Self::radius>(); }
NORVO_COMPONENT(CapsuleCollider, Collider) {
  type.fields<&Self::radius, &Self::height, &Self::direction>()
      .nonNegative<&Self::radius, &Self::height>()
      .dataCheck<&Self::CheckData>();
}
NORVO_COMPONENT(MeshCollider, Collider) {
  type.fields<&Self::vertices, &Self::triangles>();
}
NORVO_COMPONENT(TerrainCollider, Collider) {
  type.fields<&Self::samplesX, &Self::samplesZ, &Self::spacingX, &Self::spacingZ, &Self::heights>()
      .dataCheck<&Self::CheckData>();
}

namespace {

// Drops the sign of a mirrored scale, so (-2, 1, 1) still yields positive sizes.
Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

}  // namespace

Rigidbody* Collider::findRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* b = t->object().GetComponent<Rigidbody>(); b && b->isActiveAndEnabled()) return b;
  return nullptr;
}

Rigidbody* Collider::attachedRigidbody() const {
  const uint64_t version = world().hierarchyVersion();
  if (*bodyKnownAt_ == version) {
    Rigidbody* b = body_->get();
    if (!b || b->isActiveAndEnabled()) return b;
  }
  Rigidbody* b = findRigidbody();
  *body_ = Ref<Rigidbody>(b);
  *bodyKnownAt_ = version;
  return b;
}

Vec3 Collider::worldCenter() const { return transform().TransformPoint(center); }

uint64_t Collider::Tree() const {
  *treeKnownAt_ = world().hierarchyVersion();
  return transform().root().object().instanceId();
}

bool Collider::TreeChanged() const {
  if (*treeKnownAt_ == world().hierarchyVersion()) return false;
  return Tree() != *tree_;
}

// The object's scale moves the centre too: with scale 2 and center (1, 0, 0) the shape sits 2
// units from the object.
physics::Pose Collider::ShapePose() const { return {worldCenter(), transform().rotation()}; }

physics::ColliderDesc Collider::Describe() const {
  physics::ColliderDesc d;
  d.shape = shape();
  d.isTrigger = isTrigger;
  d.triggersWithStatic = triggersWithStatic;
  d.pairsWithinTree = pairsWithinTree;
  d.tree = *tree_ = Tree();
  d.layer = object().layer();
  physics::Pose pose = ShapePose();
  Rigidbody* body = attachedRigidbody();
  if (body && body->id() != physics::BodyId::None) {
    // Parts sit in the body object's frame, unscaled: world units throughout.
    const Transform& bt = body->transform();
    Quat inverse = bt.rotation().inverse();
    d.body = body->id();
    d.center = inverse * (pose.position - bt.position());
    d.rotation = inverse * pose.rotation;
  } else {
    d.pose = pose;
  }
  return d;
}

physics::ColliderId Collider::Create(physics::PhysicsScene& scene) { return scene.CreateCollider(Describe()); }

void Collider::NotePose() { *poseSeen_ = transform().poseVersion() + 1; }
bool Collider::PoseNoted() const { return *poseSeen_ == transform().poseVersion() + 1; }

void Collider::SyncPose(physics::PhysicsScene& scene) {
  if (PoseNoted()) return;
  NotePose();
  if (scene.GetColliderBody(*id_) != physics::BodyId::None) return;
  physics::Pose p = ShapePose();
  if (p.position == pose_->position && p.rotation == pose_->rotation) return;
  *pose_ = p;
  scene.SetColliderPose(*id_, p);
}

void Collider::OnEnable() { world().service<PhysicsService>().Add(*this); }
void Collider::OnDisable() { world().service<PhysicsService>().Remove(*this); }
void Collider::OnDestroy() {
  // Skipped when the collider has no id in the scene, so there is nothing to take out.
  if (live()) world().service<PhysicsService>().Remove(*this);
}

void Collider::Refresh() {
  *bodyKnownAt_ = 0;  // a body may have come or gone
  if (!live()) return;
  *layer_ = object().layer();
  *pose_ = ShapePose();
  NotePose();
  world().service<PhysicsService>().scene().UpdateCollider(*id_, Describe());
}

physics::Shape BoxCollider::shape() const { return physics::Shape::Box(Scale(size, AbsScale(transform()))); }

physics::Shape SphereCollider::shape() const {
  Vec3 s = AbsScale(transform());
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 under scale (1, 3, 2) becomes
  // 1.5.
  return physics::Shape::Sphere(radius * std::max({s.x, s.y, s.z}));
}

physics::Shape CapsuleCollider::shape() const {
  Vec3 s = AbsScale(transform());
  // Code can set direction to anything; clamping keeps the index into s valid.
  int axis = std::clamp(direction, 0, 2);
  float along = s[axis];
  // The radius follows the larger of the two axes across the capsule. With direction 1, radius
  // 0.5, height 2 and scale (2, 3, 1), the result is radius 1 and height 6.
  float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
  return physics::Shape::Capsule(radius * across, height * along, axis);
}

physics::Shape MeshCollider::shape() const {
  // Keeps the sign of the scale, unlike the other shapes, so a mirrored object gets mirrored
  // vertices.
  Vec3 s = transform().lossyScale();
  std::vector<Vec3> v;
  v.reserve(vertices.size());
  for (Vec3 p : vertices) v.push_back(Scale(p, s));
  std::vector<uint32_t> idx;
  idx.reserve(triangles.size());
  for (int i : triangles) idx.push_back(i < 0 ? UINT32_MAX : static_cast<uint32_t>(i));  // bad ones are dropped
  return physics::Shape::Mesh(std::move(v), std::move(idx));
}

void BoxCollider::CheckData(DataContext& data) const {
  DataContext::At at(data, "size");
  if (size.x < 0 || size.y < 0 || size.z < 0) data.fail("a box's size must not be negative");
}

void CapsuleCollider::CheckData(DataContext& data) const {
  if (radius == 0 && height == 0) {
    DataContext::At at(data, "radius");
    data.fail("a capsule of radius and height 0 has no shape");
  }
  DataContext::At at(data, "direction");
  if (direction < 0 || direction > 2) data.fail("direction is 0 (X), 1 (Y) or 2 (Z)");
}

void TerrainCollider::CheckData(DataContext& data) const {
  // An empty grid (the default) is one that code fills in.
  const bool empty = samplesX == 0 && samplesZ == 0;
  if (!empty && (samplesX < 2 || samplesZ < 2)) {
    DataContext::At at(data, samplesX < 2 ? "samplesX" : "samplesZ");
    data.fail("a terrain has at least 2 by 2 samples");
  }
  // Written as a negated comparison so that NaN is refused along with zero and negative spacing.
  if (!(spacingX > 0) || !(spacingZ > 0)) {
    DataContext::At at(data, spacingX > 0 ? "spacingZ" : "spacingX");
    data.fail("the spacing of samples must be above 0");
  }
  // A 3 by 4 grid needs 12 heights; the empty grid needs none.
  const size_t expected = static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ);
  if (heights.size() != expected) {
    DataContext::At at(data, "heights");
    data.fail("samplesX * samplesZ = " + std::to_string(expected) + " samples, but " +
              std::to_string(heights.size()) + " heights");
  }
}

physics::HeightField TerrainCollider::field() const {
  physics::HeightField f;
  f.samplesX = samplesX;
  f.samplesZ = samplesZ;
  f.spacingX = spacingX;
  f.spacingZ = spacingZ;
  f.heights = heights;
  return f;
}

physics::Shape TerrainCollider::shape() const { return physics::Shape::Terrain(field()); }

}  // namespace norvo
