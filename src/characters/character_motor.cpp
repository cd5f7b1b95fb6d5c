/*
 * Moves a character controller from input, gravity, jumps, moving platforms and ladders.
 * UpdateFunction leads each step: it derives a velocity, carries the character along with its
 * platform, moves the controller, then corrects the velocity to what the move achieved and settles
 * whether the character landed or fell. OnControllerColliderHit supplies the ground normal and
 * platform for that move, so both are cleared right before it. TrackPlatform measures platform
 * velocity at fixed steps, and jumping, falling and landing use it to switch between world motion
 * and motion relative to the platform.
 */
#include "characters/character_motor.h"

#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_ENUM(MovementTransferOnJump, {{"None", MovementTransferOnJump::None},
                                    {"InitTransfer", MovementTransferOnJump::InitTransfer},
                                    {"PermaTransfer", MovementTransferOnJump::PermaTransfer},
                                    {"PermaLocked", MovementTransferOnJump::PermaLocked}});

NORVO_RECORD(CharacterMotorMovement) {
  record.fields<&Self::velocity>();
}
NORVO_RECORD(CharacterMotorJumping) {
  record.fields<&Self::enabled, &Self::baseHeight, &Self::extraHeight, &Self::perpAmount, &Self::steepPerpAmount>();
}
NORVO_RECORD(CharacterMotorMovingPlatform) {
  record.fields<&Self::enabled, &Self::movementTransfer>();
}
NORVO_RECORD(CharacterMotorSliding) {
  record.fields<&Self::enabled, &Self::slidingSpeed, &Self::sidewaysControl, &Self::speedControl>();
}
NORVO_RECORD(MotorPreset) {
  record.fields<&Self::Center, &Self::Height, &Self::Redius, &Self::FPSCamOffset>();
}

NORVO_COMPONENT(CharacterMotor, Component) {
  type.fields<&Self::canControl, &Self::isEnabled, &Self::boostMults, &Self::maxForwardSpeed, &Self::maxSidewaysSpeed,
              &Self::maxBackwardsSpeed, &Self::MotorPreset, &Self::MovementIndex, &Self::useFixedUpdate,
              &Self::slopeSpeedMultiplier, &Self::maxGroundAcceleration, &Self::maxAirAcceleration, &Self::gravity,
              &Self::maxFallSpeed, &Self::movement, &Self::jumping, &Self::movingPlatform, &Self::sliding,
              &Self::layerMask>()
      .methods<&Self::Climb, &Self::Reset, &Self::SetControllable, &Self::SetVelocitys>();
}

void CharacterMotor::Awake() { controller = Ref<CharacterController>(GetComponent<CharacterController>()); }

float CharacterMotor::now() const { return static_cast<float>(world().time.time); }

void CharacterMotor::FixedUpdate() {
  // Platforms are measured at the fixed step even when the character itself moves once a frame.
  TrackPlatform();
  if (useFixedUpdate) UpdateFunction();
}

void CharacterMotor::Update() {
  if (!useFixedUpdate) UpdateFunction();
}

// The platform's velocity is what its matrix did to our contact point since the last step.
void CharacterMotor::TrackPlatform() {
  if (!movingPlatform.enabled) return;
  Transform* platform = movingPlatform.activePlatform.get();
  if (!platform) {
    movingPlatform.platformVelocity = Vec3::zero();
    return;
  }
  Mat4 m = platform->localToWorldMatrix();
  // The first step after a change of platform just stores the matrix; a velocity needs two
  // matrices one step apart. A contact point that moved 0.04 in 0.02 s then gives 2 units a
  // second.
  if (!movingPlatform.newPlatform) {
    float dt = world().time.deltaTime;
    Vec3 now = m.MultiplyPoint3x4(movingPlatform.activeLocalPoint);
    Vec3 before = movingPlatform.lastMatrix.MultiplyPoint3x4(movingPlatform.activeLocalPoint);
    movingPlatform.platformVelocity = dt > 0 ? (now - before) / dt : Vec3::zero();
  }
  movingPlatform.lastMatrix = m;
  movingPlatform.newPlatform = false;
}

bool CharacterMotor::TooSteep() const {
  CharacterController* c = controller.get();
  float limit = c ? c->slopeLimit : 45.0f;
  // With a limit of 45 degrees, a normal whose y is 0.707 or less is too steep. The zero normal of
  // a character in the air passes this test too, so callers establish first that it is grounded.
  return groundNormal.y <= std::cos(limit * mathf::Deg2Rad);
}

float CharacterMotor::CalculateJumpVerticalSpeed(float targetJumpHeight) const {
  // From v² = 2·g·h: height 1 under gravity 20 needs about 6.3. It assumes a single `gravity`,
  // which in the air holds just while the jump button is held.
  return std::sqrt(2 * targetJumpHeight * gravity);
}

bool CharacterMotor::TransfersPlatformVelocity() const {
  return movingPlatform.movementTransfer == MovementTransferOnJump::InitTransfer ||
         movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer;
}

bool CharacterMotor::MoveWithPlatform() const {
  return movingPlatform.enabled &&
         (grounded || movingPlatform.movementTransfer == MovementTransferOnJump::PermaLocked) &&
         movingPlatform.activePlatform;
}

float CharacterMotor::MaxSpeedInDirection(Vec3 d) const {
  // A zero direction has no length to normalise, so it returns before the ellipse is used.
  if (d == Vec3::zero()) return 0;
  const float b = boostMults;
  const float s = d.z > 0 ? maxForwardSpeed : maxBackwardsSpeed;
  // An ellipse with forward/backward radius b³·s and sideways radius b·maxSidewaysSpeed.
  const float m = b * (s * b / maxSidewaysSpeed);
  // With boost 1, forward speed 8 and sideways speed 4, m is 2: straight ahead gives 8, straight
  // sideways 4, and the diagonal about 5.
  Vec3 t = Vec3(d.x, 0, d.z / m).normalized();
  return Vec3(t.x, 0, t.z * m).magnitude() * maxSidewaysSpeed * b;
}

Vec3 CharacterMotor::GetDesiredHorizontalVelocity() const {
  Vec3 local = transform().InverseTransformDirection(inputMoveDirection);
  float speed = MaxSpeedInDirection(local);
  if (grounded) {
    // The slope is read from the direction of motion: a normalised y of 0.5 is 30 degrees uphill,
    // and downhill is negative. The clamp keeps rounding from pushing asin out of its range.
    float slope = std::asin(mathf::Clamp(movement.velocity.normalized().y, -1.0f, 1.0f)) * mathf::Rad2Deg;
    speed *= slopeSpeedMultiplier.Evaluate(slope);
  }
  // The speed does not depend on the input's length, so the length scales the result: a
  // half-length input asks for half the speed.
  return transform().TransformDirection(local * speed);
}

Vec3 CharacterMotor::AdjustGroundVelocityToNormal(Vec3 h, Vec3 n) const {
  // The first cross product gives the sideways axis; crossing that with the normal gives the
  // heading within the ground plane. Rescaling keeps the pace, so 5 units a second on the flat
  // stay 5 along a slope.
  Vec3 sideways = Cross(Vec3::up(), h);
  return Cross(sideways, n).normalized() * h.magnitude();
}

Vec3 CharacterMotor::ApplyInputVelocityChange(Vec3 velocity) {
  if (!canControl) inputMoveDirection = Vec3::zero();

  Vec3 desired;
  if (grounded && TooSteep()) {
    // The horizontal part of the normal points downhill. Input is split into its share along that
    // line and its share across it, each with its own control factor. With slidingSpeed 15 and
    // speedControl 0.4, steering downhill slides at 21 and steering uphill at 9.
    Vec3 dir = Vec3(groundNormal.x, 0, groundNormal.z).normalized();
    Vec3 p = Project(inputMoveDirection, dir);
    desired = (dir + p * sliding.speedControl + (inputMoveDirection - p) * sliding.sidewaysControl) *
              sliding.slidingSpeed;
  } else {
    desired = GetDesiredHorizontalVelocity();
  }

  if (movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
    desired += movement.frameVelocity * 10.0f;
    desired.y = 0;
  }

  // In the air the vertical part is cleared, so that the acceleration limit acts on sideways
  // motion; ApplyGravityAndJumping takes the vertical speed from `movement.velocity` again.
  if (grounded) desired = AdjustGroundVelocityToNormal(desired, groundNormal);
  else velocity.y = 0;

  // An acceleration of 20 over a 0.02 s step allows a change of 0.4.
  float maxChange = GetMaxAcceleration(grounded) * world().time.deltaTime;
  Vec3 change = ClampMagnitude(desired - velocity, maxChange);

  // A sharp turn takes effect at once rather than through the acceleration limit.
  if (Dot(desired.normalized(), velocity.normalized()) < 0.9f) velocity = LerpUnclamped(velocity, desired, 0.5f);

  // In the air without control no change is added, so the character keeps its sideways drift.
  if (grounded || canControl) {
    velocity += change;
    // The controller climbs slopes by itself; an upward speed on top could lift the character off
    // the ground.
    if (grounded) velocity.y = std::min(velocity.y, 0.0f);
  }
  return velocity;
}

Vec3 CharacterMotor::ApplyGravityAndJumping(Vec3 velocity) {
  // On a ladder neither gravity nor a jump applies in this step.
  if (climb) return velocity;
  const float dt = world().time.deltaTime;
  const float t = now();

  if (!inputJump || !canControl) {
    jumping.holdingJumpButton = false;
    // -100 means no press is waiting: being negative it lets the next press be recorded, and it
    // lies too far back to pass the 0.2 s test below.
    jumping.lastButtonDownTime = -100;
  }
  if (inputJump && jumping.lastButtonDownTime < 0 && canControl) jumping.lastButtonDownTime = t;

  if (grounded) {
    velocity.y = std::min(0.0f, velocity.y) - gravity * dt;
  } else {
    // Gravity counts twice in the air, and a held jump button gives one share back along
    // `jumpDir`. With extraHeight 2 and a take-off speed of 6.3 that lasts about 0.32 s.
    velocity.y = movement.velocity.y - gravity * 2 * dt;
    if (jumping.jumping && jumping.holdingJumpButton &&
        t < jumping.lastStartTime + jumping.extraHeight / CalculateJumpVerticalSpeed(jumping.baseHeight))
      velocity += jumping.jumpDir * gravity * dt;
    velocity.y = std::max(velocity.y, -maxFallSpeed);
  }

  if (grounded) {
    // A press up to 0.2 s before landing still jumps on touching down, provided the button is
    // still held.
    if (jumping.enabled && canControl && t - jumping.lastButtonDownTime < 0.2f) {
      // Cleared here so that UpdateFunction leaves out its downward push in this same step, which
      // would press the jump back to the ground.
      grounded = false;
      jumping.jumping = true;
      jumping.lastStartTime = t;
      jumping.lastButtonDownTime = -100;
      jumping.holdingJumpButton = true;
      float lean = mathf::Clamp01(TooSteep() ? jumping.steepPerpAmount : jumping.perpAmount);
      // A lean of 0 jumps straight up, a lean of 1 along the ground normal.
      jumping.jumpDir = Slerp(Vec3::up(), groundNormal, lean);
      // Drops the downward speed, so the take-off does not depend on it.
      velocity.y = 0;
      velocity += jumping.jumpDir * CalculateJumpVerticalSpeed(jumping.baseHeight);
      // The character's speed was relative to the platform while it stood there; in the air it has
      // to carry the platform's share itself.
      if (TransfersPlatformVelocity()) {
        movement.frameVelocity = movingPlatform.platformVelocity;
        velocity += movingPlatform.platformVelocity;
      }
      SendMessage("OnJump");
    } else {
      jumping.holdingJumpButton = false;
    }
  }
  return velocity;
}

void CharacterMotor::UpdateFunction() {
  if (!enabled()) return;
  Transform& tr = transform();
  const Vec3 start = tr.position();
  const float dt = world().time.deltaTime;
  CharacterController* c = controller.get();

  // An index outside the presets leaves the controller's shape alone.
  if (c && c->enabled() && MovementIndex >= 0 && MovementIndex < static_cast<int>(MotorPreset.size())) {
    const auto& preset = MotorPreset[static_cast<size_t>(MovementIndex)];
    if (c->height != preset.Height || c->center != preset.Center || c->radius != preset.Redius) {
      c->height = preset.Height;
      c->center = preset.Center;
      c->radius = preset.Redius;
      c->Refresh();
    }
  }

  if (!isEnabled) {
    // Another machine moves this copy; only find out whether it stands on something.
    grounded = false;
    if (!c) return;
    // With height 2 and step offset 0.3 the ray starts 0.01 above the centre and runs 1.31, ending
    // 0.3 below the feet. A hit on the character's own hierarchy does not count as ground.
    Vec3 origin = tr.position() + c->center + Vec3::up() * 0.01f;
    float length = c->height * 0.5f + c->stepOffset + 0.01f;
    // `layerMask` is used as a layer number: 3 gives the mask 8. A number outside 0 to 31 gives an
    // empty mask instead of an undefined shift.
    uint32_t mask = layerMask >= 0 && layerMask < 32 ? 1u << layerMask : 0u;
    if (auto hit = Physics::Raycast(origin, Vec3::down(), length, mask))
      if (hit->transform && &hit->transform->root() != &tr.root()) grounded = true;
    return;
  }
  if (!c || !c->enabled()) return;

  Vec3 velocity = ApplyGravityAndJumping(ApplyInputVelocityChange(movement.velocity));

  if (MoveWithPlatform()) {
    Transform& platform = *movingPlatform.activePlatform;
    // The contact point was stored in the platform's space at the end of the last step; where it
    // lies now, less where it lay then, is how far the platform carried the character.
    Vec3 moveDistance = platform.TransformPoint(movingPlatform.activeLocalPoint) - movingPlatform.activeGlobalPoint;
    if (moveDistance != Vec3::zero()) c->Move(moveDistance);
    Quat newGlobal = platform.rotation() * movingPlatform.activeLocalRotation;
    // Yaw alone is passed on, so a tilting platform does not tip the character over.
    float yaw = (newGlobal * movingPlatform.activeGlobalRotation.inverse()).eulerAngles().y;
    if (yaw != 0) tr.Rotate({0, yaw, 0});
  }

  Vec3 offset = velocity * dt;
  // Pressing down by at least the step offset, and by the sideways distance when that is longer,
  // keeps a walking character on stairs and on slopes down to 45 degrees.
  const float push = std::max(c->stepOffset, Vec3(offset.x, 0, offset.z).magnitude());
  if (grounded) offset.y -= push;

  if (climb) {
    // Climb has already raised the character, so this move keeps its sideways part alone.
    offset.y = 0;
    // No backing off a ladder in mid-air.
    if (Dot(tr.forward(), velocity.normalized()) < 0 && !ongroundtest) offset.x = offset.z = 0;
  }

  // Has to come before Move: the collision callback fills these in during the move, and what stays
  // empty means that no ground was met.
  movingPlatform.hitPlatform = nullptr;
  groundNormal = Vec3::zero();
  movement.collisionFlags = c->Move(offset);
  // Remembered for the next move, whose callback compares its contact with these two.
  movement.lastHitPoint = movement.hitPoint;
  lastGroundNormal = groundNormal;

  if (movingPlatform.enabled && movingPlatform.hitPlatform &&
      movingPlatform.activePlatform.get() != movingPlatform.hitPlatform.get()) {
    movingPlatform.activePlatform = movingPlatform.hitPlatform;
    movingPlatform.lastMatrix = movingPlatform.hitPlatform->localToWorldMatrix();
    movingPlatform.newPlatform = true;
  }

  // The velocity the move really achieved, never more than was asked for sideways.
  Vec3 oldH(velocity.x, 0, velocity.z);
  Vec3 moved = dt > 0 ? (tr.position() - start) / dt : Vec3::zero();
  if (oldH == Vec3::zero()) {
    movement.velocity = Vec3(0, moved.y, 0);
  } else {
    Vec3 newH(moved.x, 0, moved.z);
    // If 5 was asked for and 2 achieved, the share is 0.4 and the velocity drops to 2. A
    // platform's extra motion cannot raise it above 5, and being pushed backwards gives 0.
    float projected = Dot(newH, oldH) / oldH.sqrMagnitude();
    movement.velocity = oldH * mathf::Clamp01(projected) + Vec3(0, moved.y, 0);
  }

  // The downward push makes the measured fall faster than the one asked for. Restoring the asked
  // value keeps that push from building up step after step.
  if (movement.velocity.y < velocity.y - 0.001f) {
    if (movement.velocity.y < 0) movement.velocity.y = velocity.y;
    else jumping.holdingJumpButton = false;  // the head hit something
  }

  if (grounded && !IsGroundedTest()) {
    grounded = false;
    if (TransfersPlatformVelocity()) {
      movement.frameVelocity = movingPlatform.platformVelocity;
      movement.velocity += movingPlatform.platformVelocity;
    }
    SendMessage("OnFall");
    // Takes back the downward push that found no ground, so that walking off an edge does not
    // begin with a sudden drop.
    tr.setPosition(tr.position() + Vec3::up() * push);
  } else if (!grounded && IsGroundedTest()) {
    grounded = true;
    jumping.jumping = false;
    StartCoroutine(SubtractNewPlatformVelocity());
    SendMessage("OnLand");
  }

  if (MoveWithPlatform()) {
    Transform& platform = *movingPlatform.activePlatform;
    // This is the centre of the capsule's lower sphere: with centre y 1, height 2 and radius 0.5
    // it lies 0.5 above the position. It is stored in world and platform space after all
    // corrections, ready for the next step's comparison.
    movingPlatform.activeGlobalPoint = tr.position() + Vec3::up() * (c->center.y - c->height * 0.5f + c->radius);
    movingPlatform.activeLocalPoint = platform.InverseTransformPoint(movingPlatform.activeGlobalPoint);
    movingPlatform.activeGlobalRotation = tr.rotation();
    movingPlatform.activeLocalRotation = platform.rotation().inverse() * tr.rotation();
  }

  ongroundtest = false;
  // Holds for a single step, so climbing goes on just as long as Climb is called again.
  climb = false;
}

// Landing turns world velocity into velocity relative to the platform: a character that comes down
// at the platform's own speed ends up standing still on it.
Routine CharacterMotor::SubtractNewPlatformVelocity() {
  if (!movingPlatform.enabled || !TransfersPlatformVelocity()) co_return;
  // A platform just landed on needs two steps before its velocity is known.
  if (movingPlatform.newPlatform) {
    Ref<Transform> platform = movingPlatform.activePlatform;
    co_await NextFixedStep{};
    co_await NextFixedStep{};
    if (grounded && platform.get() == movingPlatform.activePlatform.get()) co_await NextFrame{};
  }
  movement.velocity -= movingPlatform.platformVelocity;
}

void CharacterMotor::OnControllerColliderHit(const ControllerHit& hit) {
  // Counts as ground just when the surface faces upward and the character was moving down; among
  // several contacts the flattest one wins.
  if (hit.normal.y > 0 && hit.normal.y > groundNormal.y && hit.moveDirection.y < 0) {
    // A contact within about 0.03 of the last one keeps the earlier normal, which steadies it
    // against small changes, unless there was no earlier ground.
    if ((hit.point - movement.lastHitPoint).sqrMagnitude() > 0.001f || lastGroundNormal == Vec3::zero())
      groundNormal = hit.normal;
    else
      groundNormal = lastGroundNormal;
    movingPlatform.hitPlatform = Ref<Transform>(&hit.transform());
    movement.hitPoint = hit.point;
    movement.frameVelocity = Vec3::zero();
    ongroundtest = true;
  }
}

void CharacterMotor::Climb(float speed) {
  climb = true;
  // Moves the transform directly, so the rise does not pass through the controller's collision
  // test.
  transform().setPosition(transform().position() + Vec3::up() * speed * world().time.deltaTime);
}

void CharacterMotor::Reset() {
  // Clears input alone; the velocity and the grounded state stay as they are.
  inputJump = false;
  inputMoveDirection = Vec3::zero();
}

void CharacterMotor::SetVelocitys(Vec3 velocity) {
  // While grounded, the next step would cut an upward velocity to zero, so a launch has to start
  // in the air.
  grounded = false;
  movement.velocity = velocity;
  movement.frameVelocity = Vec3::zero();
  SendMessage("OnExternalVelocity", {}, SendMessageOptions::RequireReceiver);
}

}  // namespace norvo
