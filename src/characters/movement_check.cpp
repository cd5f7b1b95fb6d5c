#include "characters/movement_check.h"

#include <algorithm>
#include <cmath>

#include "characters/character_motor.h"
#include "characters/character_system.h"

namespace norvo {

namespace {
// How long a former body state's speed still counts after a change.
constexpr double kFormerSpeedFor = 1.5;
constexpr float kFallSpeed = 20;  // without a motor
}  // namespace

float MovementCheck::TopSpeed(const CharacterSystem& character) {
  const std::vector<BodyStatePreset>& presets = character.MovementPreset;
  const size_t state = character.MovementIndex < presets.size() ? character.MovementIndex : 0;
  float body = presets.empty() ? character.CurrentMoveSpeedMax : std::max(presets[state].MoveSpeedMax, presets[state].MoveSpeed);
  if (const CharacterMotor* motor = character.Motor.get()) {
    const float boost = std::max(1.0f, motor->boostMults);
    body *= std::max({motor->maxForwardSpeed, motor->maxSidewaysSpeed, motor->maxBackwardsSpeed}) * boost * boost * boost;
  }
  return std::max(body, 0.0f);
}

void MovementCheck::Credit::Grow(float rate, float dt) {
  const float cap = rate * kCreditSeconds + kSlackMetres;
  metres = std::min(cap, metres + rate * dt);
}

bool MovementCheck::Credit::Spend(float distance) {
  if (distance > metres) return false;
  metres -= distance;
  return true;
}

void MovementCheck::Reset(Vec3 at, double now) {
  started_ = true;
  held_ = at;
  heldAt_ = now;
  across_ = up_ = down_ = Credit{kSlackMetres};
  arrivals_.clear();
}

void MovementCheck::AllowArrival(std::vector<Vec3> points) { arrivals_ = std::move(points); }

std::optional<Vec3> MovementCheck::held() const {
  if (!started_) return std::nullopt;
  return held_;
}

MovementCheck::Verdict MovementCheck::Check(const CharacterSystem& character, Vec3 claimed, double now) {
  if (!started_) Reset(character.transform().position(), now);
  for (const Vec3& point : arrivals_)
    if (Distance(point, claimed) <= kArrivalReach) {
      Reset(claimed, now);
      return {};
    }
  if (character.mover != Mover::Feet) {
    Reset(claimed, now);
    return {};
  }
  const float top = TopSpeed(character);
  if (top != lastTopSpeed_) {
    formerTopSpeed_ = lastTopSpeed_;
    lastTopSpeed_ = top;
    topSpeedChangedAt_ = now;
  }
  const float speed = (now - topSpeedChangedAt_ < kFormerSpeedFor ? std::max(top, formerTopSpeed_) : top) *
                      kSpeedTolerance;
  const CharacterMotor* motor = character.Motor.get();
  const float fall = (motor ? motor->maxFallSpeed : kFallSpeed) * kSpeedTolerance;
  const float dt = static_cast<float>(std::max(0.0, now - heldAt_));
  across_.Grow(speed, dt);
  up_.Grow(speed + kJumpSpeed, dt);
  down_.Grow(std::max(speed, fall), dt);
  heldAt_ = now;

  const Vec3 step = claimed - held_;
  const float horizontal = Vec3{step.x, 0, step.z}.magnitude();
  Credit across = across_, up = up_, down = down_;
  const bool fits = across.Spend(horizontal) && (step.y >= 0 ? up.Spend(step.y) : down.Spend(-step.y));
  if (!fits) return {false, held_};
  across_ = across;
  up_ = up;
  down_ = down;
  held_ = claimed;
  return {};
}

bool MovementCheck::LogDue(double now) {
  if (now < loggedAt_ + 1) return false;
  loggedAt_ = now;
  return true;
}

bool MovementCheck::PutBackDue(double now) {
  if (now < putBackAt_ + 0.25) return false;
  putBackAt_ = now;
  return true;
}

}  // namespace norvo
