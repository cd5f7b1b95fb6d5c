#pragma once
// One simulated physics world: colliders, rigid bodies, character capsules and wheels, queried
// and stepped by the world that owns it. Everything is addressed by id; a destroyed or unknown
// id makes a call do nothing (getters then return a default value or nullptr).
//
// Costs: a ray cast or sweep walks the broadphase tree, so it is logarithmic in the collider
// count plus the narrowphase work for what the ray actually touches. Step() costs the
// simulation of every awake body plus one ray per wheel.
//
// Not done: continuous collision for fast bodies (a small body moving more than its own size
// per step can pass through thin walls), joints, per-collider physic materials.
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"

namespace norvo::physics {

class PhysicsScene {
 public:
  PhysicsScene();
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // ---- simulation ----
  // Wheels push their bodies, bodies move, then Contacts() is rebuilt.
  void Step(float dt = kFixedStep);
  void SetGravity(Vec3 gravity);
  Vec3 gravity() const;
  // Whether colliders on layers a and b touch (also decides what a character or wheel sees).
  void SetLayerCollision(int a, int b, bool collide);
  bool GetLayerCollision(int a, int b) const;
  // The events of the last step, ordered by collider pair.
  const std::vector<ContactEvent>& Contacts() const;

  // ---- colliders ----
  ColliderId CreateCollider(const ColliderDesc& desc);
  void DestroyCollider(ColliderId id);
  const ColliderDesc* GetColliderDesc(ColliderId id) const;  // null for characters
  // Rebuilds the collider from a new description; pairs it is in stay as they are.
  void UpdateCollider(ColliderId id, const ColliderDesc& desc);
  void SetColliderEnabled(ColliderId id, bool enabled);
  // Moves a static collider (its owning object moved). Parts of a body follow the body instead.
  void SetColliderPose(ColliderId id, const Pose& pose);
  BodyId GetColliderBody(ColliderId id) const;
  // Every collider or character, in creation order.
  std::vector<ColliderId> colliders() const;

  // ---- rigid bodies ----
  BodyId CreateBody(const BodyDesc& desc);
  // Its parts stay as static colliders where the body left them.
  void DestroyBody(BodyId id);
  const BodySettings* GetBodySettings(BodyId id) const;
  void SetBodySettings(BodyId id, const BodySettings& settings);
  // Pose of the body's object (not of its centre of mass).
  Pose GetBodyPose(BodyId id) const;
  void SetBodyPose(BodyId id, const Pose& pose);
  Vec3 GetVelocity(BodyId id) const;
  void SetVelocity(BodyId id, Vec3 velocity);
  Vec3 GetAngularVelocity(BodyId id) const;  // radians per second
  void SetAngularVelocity(BodyId id, Vec3 angularVelocity);
  Vec3 GetPointVelocity(BodyId id, Vec3 worldPoint) const;
  Vec3 GetWorldCenterOfMass(BodyId id) const;
  bool IsSleeping(BodyId id) const;
  void WakeUp(BodyId id);
  // Forces act during the next step only; impulses and velocity changes act at once.
  void AddForce(BodyId id, Vec3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(BodyId id, Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(BodyId id, Vec3 torque, ForceMode mode = ForceMode::Force);
  // Pushes away from `position`, falling off linearly to nothing at `radius` (0 = no fall-off).
  // The centre is lowered by `upwardsModifier`, which lifts what it throws. Applied at the
  // point of the body's bounds nearest the centre, so off-centre blasts spin the body.
  void AddExplosionForce(BodyId id, float force, Vec3 position, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);

  // ---- queries ----
  // Nearest hit along the ray within maxDistance. Rays starting inside a convex collider do not
  // hit it.
  std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                    uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true) const;
  // Every collider along the ray, once each, in no promised order; none of `ignoreBody`'s.
  std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                     uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true,
                                     BodyId ignoreBody = BodyId::None) const;
  // Colliders touching the sphere, once each, in no promised order.
  std::vector<ColliderId> OverlapSphere(Vec3 center, float radius, uint32_t layerMask = kDefaultRaycastLayers,
                                        bool hitTriggers = true) const;
  // Ground below a point: a straight-down ray against solid colliders only.
  std::optional<Vec3> FindGround(Vec3 point, float maxDistance = 1000) const;

  // ---- character capsules ----
  // A character is also a collider: rays, overlaps and triggers see it under the same id.
  ColliderId CreateCharacter(const CharacterSettings& settings);
  const CharacterSettings* GetCharacterSettings(ColliderId id) const;
  // Shape changes take effect at once; a grown capsule is pushed out of what it now overlaps
  // at the start of the next move.
  void SetCharacterSettings(ColliderId id, const CharacterSettings& settings);
  // Moves by `motion` with collide-and-slide; climbs steps up to the step offset while grounded
  // and refuses ground steeper than the slope limit. Returns the sides that touched something.
  CollisionFlags MoveCharacter(ColliderId id, Vec3 motion);
  // Everything the last move touched, in the order it was touched.
  const std::vector<ControllerHit>& GetCharacterHits(ColliderId id) const;
  CollisionFlags GetCharacterFlags(ColliderId id) const;
  bool IsCharacterGrounded(ColliderId id) const;

  // ---- wheels ----
  WheelId CreateWheel(const WheelSettings& settings);
  void DestroyWheel(WheelId id);
  const WheelSettings* GetWheelSettings(WheelId id) const;
  void SetWheelSettings(WheelId id, const WheelSettings& settings);
  void SetWheelMotorTorque(WheelId id, float torque);
  void SetWheelBrakeTorque(WheelId id, float torque);
  void SetWheelSteerAngle(WheelId id, float degrees);
  // As of the last step.
  WheelState GetWheelState(WheelId id) const;
  // Where the wheel is drawn: on the suspension, steered and spun; it follows the body between
  // steps.
  Pose GetWheelPose(WheelId id) const;

  struct Impl;  // the Bullet side, shared by the physics sources

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo::physics
