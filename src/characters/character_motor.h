#pragma once
// Moves a character's collision capsule: turns the desired move direction and the jump button
// into velocity with bounded acceleration, applies gravity, jumping, sliding on steep ground and
// carrying by moving platforms, and reports ground contact ("OnLand", "OnFall", "OnJump",
// "OnExternalVelocity"). Copies that do not move by themselves only probe the ground.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/curve.h"
#include "platform/math/matrix.h"
#include "platform/physics/character_controller.h"

namespace norvo {

enum class MovementTransferOnJump : int32_t { None = 0, InitTransfer = 1, PermaTransfer = 2, PermaLocked = 3 };

struct CharacterMotorMovement {
  CollisionFlags collisionFlags = physics::CollisionNone;
  Vec3 velocity;
  Vec3 frameVelocity;
  Vec3 hitPoint;
  Vec3 lastHitPoint{std::numeric_limits<float>::infinity(), 0, 0};
};

struct CharacterMotorJumping {
  bool enabled = true;
  float baseHeight = 1.6f;
  float extraHeight = 1.6f;      // extra height while the button is held
  float perpAmount = 2.0f;       // lean of the jump towards the ground normal on walkable ground
  float steepPerpAmount = 1.5f;  // the same on too-steep ground
  bool jumping = false;
  bool holdingJumpButton = false;
  float lastStartTime = 0;
  float lastButtonDownTime = -100;
  Vec3 jumpDir = Vec3::up();
};

struct CharacterMotorMovingPlatform {
  bool enabled = true;
  MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;
  Ref<Transform> hitPlatform;
  Ref<Transform> activePlatform;
  Vec3 activeLocalPoint;
  Vec3 activeGlobalPoint;
  Quat activeLocalRotation;
  Quat activeGlobalRotation;
  Mat4 lastMatrix;
  Vec3 platformVelocity;
  bool newPlatform = false;
};

struct CharacterMotorSliding {
  bool enabled = true;
  float slidingSpeed = 15;
  float sidewaysControl = 1.0f;
  float speedControl = 0.4f;
};

// Capsule shape of one body state.
struct MotorPreset {
  Vec3 Center{0, 0.9f, 0};
  float Height = 1.8f;
  float Redius = 0.3f;
  Vec3 FPSCamOffset{0, 1.5f, 0};
};

class CharacterMotor : public Component {
 public:
  bool canControl = true;
  bool isEnabled = true;
  float boostMults = 1;
  float maxForwardSpeed = 5;
  float maxSidewaysSpeed = 5;
  float maxBackwardsSpeed = 5;
  std::vector<norvo::MotorPreset> MotorPreset{norvo::MotorPreset{}};
  int MovementIndex = 0;
  bool useFixedUpdate = true;
  Curve slopeSpeedMultiplier{{-90, 1, 0, 0}, {0, 1, 0, 0}, {90, 0, 0, 0}};
  float maxGroundAcceleration = 30;
  float maxAirAcceleration = 20;
  float gravity = 10;
  float maxFallSpeed = 20;
  Vec3 inputMoveDirection;
  bool inputJump = false;
  bool climb = false;
  CharacterMotorMovement movement;
  CharacterMotorJumping jumping;
  CharacterMotorMovingPlatform movingPlatform;
  CharacterMotorSliding sliding;
  bool grounded = true;
  Vec3 groundNormal;
  Vec3 lastGroundNormal;
  Ref<CharacterController> controller;
  int layerMask = 8;  // layer number probed by the ground test of non-moving copies
  bool ongroundtest = false;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnControllerColliderHit(const ControllerHit& hit) override;

  void UpdateFunction();
  void Climb(float speed);
  void Reset();
  void SetControllable(bool controllable) { canControl = controllable; }
  void SetVelocitys(Vec3 velocity);
  bool IsJumping() const { return jumping.jumping; }
  bool IsSliding() const { return grounded && sliding.enabled && TooSteep(); }
  bool IsTouchingCeiling() const { return (movement.collisionFlags & physics::CollisionAbove) != 0; }
  bool IsGrounded() const { return grounded; }
  bool TooSteep() const;
  Vec3 GetDirection() const { return inputMoveDirection; }
  bool IsGroundedTest() const { return groundNormal.y > 0.01f; }
  float GetMaxAcceleration(bool isGrounded) const { return isGrounded ? maxGroundAcceleration : maxAirAcceleration; }
  float CalculateJumpVerticalSpeed(float targetJumpHeight) const;
  float MaxSpeedInDirection(Vec3 desiredMovementDirection) const;
  Vec3 GetDesiredHorizontalVelocity() const;
  Vec3 AdjustGroundVelocityToNormal(Vec3 hVelocity, Vec3 normal) const;
  bool MoveWithPlatform() const;

 private:
  Vec3 ApplyInputVelocityChange(Vec3 velocity);
  Vec3 ApplyGravityAndJumping(Vec3 velocity);
  void TrackPlatform();
  // Whether jumping off or leaving a platform keeps its velocity (InitTransfer, PermaTransfer).
  bool TransfersPlatformVelocity() const;
  Routine SubtractNewPlatformVelocity();
  float now() const;
};

}  // namespace norvo
