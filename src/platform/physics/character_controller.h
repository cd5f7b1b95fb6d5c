#pragma once
// The character's collision capsule: moved by Move() with collide-and-slide, climbing steps and
// refusing slopes as its settings say, and telling the object's components about every collider
// it touched (OnControllerColliderHit) before Move returns. It stays upright whatever the
// object's rotation, and is not scaled by it.
#include "platform/physics/collider.h"

namespace norvo {

class CharacterController;

struct ControllerHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vec3 point;
  Vec3 normal;
  Vec3 moveDirection;
  float moveLength = 0;
  SceneObject& gameObject() const { return collider->object(); }
  Transform& transform() const { return collider->transform(); }
  Rigidbody* rigidbody() const { return collider->attachedRigidbody(); }
};

using physics::CollisionFlags;

// Its data fields height, radius, stepOffset, slopeLimit and skinWidth are physics::CharacterShape's.
class CharacterController : public Collider, public physics::CharacterShape {
 public:
  float minMoveDistance = 0;  // shorter moves are not made (but still report contact)

  CollisionFlags Move(Vec3 motion);
  bool isGrounded() const;
  CollisionFlags collisionFlags() const;
  Vec3 velocity() const { return *velocity_; }  // of the last move, per second

  physics::Shape shape() const override;
  void Refresh() override;

 protected:
  physics::ColliderId Create(physics::PhysicsScene& scene) override;
  void SyncPose(physics::PhysicsScene& scene) override;

 private:
  physics::CharacterSettings Settings() const;
  PerInstance<Vec3> velocity_;
};

}  // namespace norvo
