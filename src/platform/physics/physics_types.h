#pragma once
// Plain types of the physics service: ids, shape and body descriptions, query results and
// contact events. Nothing here names a Bullet type; game code and the engine components see
// only these. Units are world units, seconds and degrees; +Y is up.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/math/quaternion.h"

namespace norvo::physics {

// Ids are never reused within a scene, so a stale id simply finds nothing.
enum class ColliderId : uint32_t { None = 0 };
enum class BodyId : uint32_t { None = 0 };
enum class WheelId : uint32_t { None = 0 };

inline constexpr int kLayerCount = 32;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr uint32_t kAllLayers = 0xffffffffu;
// Queries skip the "ignore raycast" layer unless the caller's mask names it.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr float kFixedStep = 0.02f;
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct Pose {
  Vec3 position;
  Quat rotation;
};

enum class ShapeType { Box, Sphere, Capsule, Mesh, Terrain };

// Regular grid of heights: sample (i, j) sits at local (i * spacingX, heights[j * samplesX + i],
// j * spacingZ), so the collider's position is the corner of sample (0, 0).
struct HeightField {
  int samplesX = 0, samplesZ = 0;
  float spacingX = 1, spacingZ = 1;
  std::vector<float> heights;
  float HeightAt(int i, int j) const { return heights[static_cast<size_t>(j) * samplesX + i]; }
};

struct Shape {
  ShapeType type = ShapeType::Box;
  Vec3 size{1, 1, 1};     // box: full extents
  float radius = 0.5f;    // sphere, capsule
  float height = 2.0f;    // capsule: end to end, caps included
  int direction = 1;      // capsule axis: 0 = X, 1 = Y, 2 = Z
  std::vector<Vec3> vertices;      // mesh
  std::vector<uint32_t> indices;   // mesh: three per triangle
  HeightField terrain;             // terrain

  static Shape Box(Vec3 size);
  static Shape Sphere(float radius);
  static Shape Capsule(float radius, float height, int direction = 1);
  static Shape Mesh(std::vector<Vec3> vertices, std::vector<uint32_t> indices);
  static Shape Terrain(HeightField field);
};

// A collider is static on its own, or one part of a rigid body when `body` is set. A part's
// `center`/`rotation` are relative to the body's object; a static collider's to `pose`.
// Solid parts of a body form one compound; a trigger part follows the body on its own.
// Meshes on a body collide as their convex hull; terrain is always static.
struct ColliderDesc {
  Shape shape;
  Pose pose;                  // static colliders: the owning object's world pose
  BodyId body = BodyId::None;
  Vec3 center;                // offset of the shape in the owning frame
  Quat rotation;
  int layer = 0;              // 0..31
  bool isTrigger = false;
  bool enabled = true;        // a disabled collider is out of the world: no queries, no contacts
  // A trigger on a body meets static solid colliders only when this is set on one side: those
  // tests cost much (a box against a terrain) and almost nothing listens to them.
  bool triggersWithStatic = false;
  // The object tree the collider is part of (0: none). A trigger and another collider of one
  // tree do not pair unless one of them sets pairsWithinTree: a character's hand and hit boxes
  // sit inside its own capsule, and testing them against it every step cost much for nothing.
  uint64_t tree = 0;
  bool pairsWithinTree = false;
};

// Force modes, numbered as scene data numbers them.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// What data sets on a body: the Rigidbody component is these fields, and hands them on whole.
struct BodyTuning {
  float mass = 1;
  float drag = 0;              // fraction of the linear velocity lost per second
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;    // moved only by SetBodyPose; pushes dynamic bodies
  bool operator==(const BodyTuning&) const = default;
};

struct BodySettings : BodyTuning {
  bool automaticCenterOfMass = true;  // volume-weighted centre of the solid parts
  Vec3 centerOfMass;           // in the body's object frame; used when not automatic
  int layer = 0;               // layer used by the collision matrix for the solid parts
  bool operator==(const BodySettings&) const = default;
};

struct BodyDesc {
  Pose pose;
  BodySettings settings;
};

struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0;          // from the ray origin
  ColliderId collider = ColliderId::None;
  BodyId body = BodyId::None;  // the collider's body, if it is part of one
};

enum class ContactType { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// One contact change of one step. `a` < `b` by id, so a pair keeps its order from enter to exit.
// `normal` points from b towards a; `relativeVelocity` is a's velocity minus b's at the contact
// point, taken before the step that produced the contact (the impact speed). Exit events carry
// the last point and normal seen.
struct ContactEvent {
  ContactType type;
  ColliderId a = ColliderId::None, b = ColliderId::None;
  Vec3 point;
  Vec3 normal;
  Vec3 relativeVelocity;
};

// Which side of the character capsule touched something during a move.
enum CollisionFlags : uint32_t {
  CollisionNone = 0,
  CollisionSides = 1,
  CollisionAbove = 2,
  CollisionBelow = 4,
};

// The capsule stands upright at `position` + `center` (the object's rotation does not tilt it).
// It hovers `skinWidth` above what it touches: sweeps use the capsule grown by the skin, so a
// move never starts inside a surface.
// What data sets on a character capsule (the CharacterController component is these fields).
struct CharacterShape {
  float height = 2;
  float radius = 0.5f;
  float stepOffset = 0.3f;    // highest step climbed while grounded
  float slopeLimit = 45;      // steepest walkable ground, degrees
  float skinWidth = 0.08f;
};

struct CharacterSettings : CharacterShape {
  Vec3 position;              // the owning object's position
  Vec3 center;                // capsule centre relative to `position`
  int layer = 0;
  bool enabled = true;
  uint64_t tree = 0;          // as ColliderDesc::tree
};

// One collider touched during a character move; a move can touch the same collider twice.
struct ControllerHit {
  ColliderId collider = ColliderId::None;
  Vec3 point;
  Vec3 normal;
  Vec3 moveDirection;   // direction of the part of the move that hit
  float moveLength = 0; // how far that part went before the hit
};

// A wheel hangs from its body's object at `center`, its suspension along the wheel's local -Y.
// Torques are in newton-metres, forces in newtons, slips in units per second.
// What data sets on a wheel (the WheelCollider component is these fields and a few more).
struct WheelTuning {
  float radius = 0.5f;
  float mass = 20;
  float suspensionDistance = 0.3f;
  float spring = 35000;
  float damper = 4500;
  float targetPosition = 0.5f; // rest point along the travel: 0 compressed, 1 extended
  float forwardFriction = 1;   // friction coefficients against the ground
  float sidewaysFriction = 1;
};

struct WheelSettings : WheelTuning {
  BodyId body = BodyId::None;
  Vec3 center;                 // in the body's object frame
  Quat rotation;               // wheel frame in the body's object frame: +Z rolls forward
};

struct WheelHit {
  ColliderId collider = ColliderId::None;
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float forwardSlip = 0;   // tread speed minus ground speed along forwardDir
  float sidewaysSlip = 0;  // ground speed along sidewaysDir
  float force = 0;         // suspension force
};

struct WheelState {
  bool isGrounded = false;
  WheelHit hit;            // valid while grounded
  float rpm = 0;
  float motorTorque = 0;
  float brakeTorque = 0;
  float steerAngle = 0;    // degrees about the wheel's local up
};

}  // namespace norvo::physics
