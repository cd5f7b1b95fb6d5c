#include "ai/ai_character_shooter_nav.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "ai/ai_manager.h"
#include "ai/safe_zone.h"
#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(AICharacterShooterNav, NetworkBehaviour) {
  type.fields<&Self::TargetTag, &Self::LockTarget, &Self::AIUpdateRate, &Self::SyncDistance, &Self::Accuracy,
              &Self::CombatTime, &Self::IdleTime, &Self::DistanceAttack, &Self::DistanceKill, &Self::DistanceMoveTo,
              &Self::TurnSpeed, &Self::Fighting, &Self::RushMode, &Self::PatrolRange, &Self::AttackDelay,
              &Self::SprayTimeMax, &Self::TimeLoseTarget, &Self::IdleSoundDelay, &Self::Pointer,
              &Self::HuntZoneRadius>()
      .nonNegative<&Self::AIUpdateRate, &Self::SyncDistance, &Self::CombatTime, &Self::IdleTime,
                   &Self::DistanceAttack, &Self::DistanceKill, &Self::DistanceMoveTo, &Self::TurnSpeed,
                   &Self::PatrolRange, &Self::AttackDelay, &Self::SprayTimeMax, &Self::TimeLoseTarget,
                   &Self::IdleSoundDelay, &Self::HuntZoneRadius>();
  type.methods<&Self::Attack>();
}

namespace {

// Without a Pointer, sight and shots start this high above the body's feet.
constexpr float kEyeHeight = 1.5f;
// How far past the aim point a sight ray still looks for the target's body.
constexpr float kSightMargin = 2;

bool IsZero(Vec3 v) { return v.x == 0 && v.y == 0 && v.z == 0; }

// The object's root: what a hit box or a held item belongs to.
SceneObject& RootOf(SceneObject& o) { return o.transform().root().object(); }

// A hunted target that moved this far from where the agent was sent is followed anew.
constexpr float kPreyMoved = 2;

struct Circle {
  Vec3 centre;
  float radius;
};

// The match's safe area; none without a match, or before its zone has a size (an empty
// schedule): a zone of no size would send every enemy to one point.
std::optional<Circle> SafeArea(World& world) {
  const SafeZone* zone = SafeZone::Of(world);
  if (!zone || !(zone->SafeRadius() > 0)) return std::nullopt;
  return Circle{zone->SafeCentre(), zone->SafeRadius()};
}

float AcrossTheGround(Vec3 a, Vec3 b) { return Distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}); }

}  // namespace

float AICharacterShooterNav::Now() const { return static_cast<float>(world().time.time); }

// Every machine finds its parts and starts the idle sound timer; only the server will think.
void AICharacterShooterNav::Awake() {
  character = Ref<CharacterSystem>(GetComponent<CharacterSystem>());
  navAgent = Ref<NavMeshAgent>(GetComponentInChildren<NavMeshAgent>(true));
  if (NavMeshAgent* agent = navAgent.get()) agent->avoidancePriority = world().random.Range(0, 100);
  positionTemp = transform().position();
  aiState = 0;
  attackTemp = soundTime = Now();
  soundTimeDuration = world().random.Range(0.0f, IdleSoundDelay);
  if (CharacterSystem* body = character.get()) {
    body->NetID = -1;
    body->isServerControl = true;
  }
}

void AICharacterShooterNav::Update() {
  CharacterSystem* body = character.get();
  if (!body) return;
  const float now = Now();
  if (now > soundTime + soundTimeDuration) {
    body->PlayIdleSound();
    soundTimeDuration = world().random.Range(0.0f, IdleSoundDelay);
    soundTime = now;
  }
  if (!isServer() || !body->IsAlive) return;
  currentDistanceWeapon = std::min(body->PrimaryWeaponDistance, DistanceAttack);
  if (AIUpdateRate > 0 && now > timeTmp + 1 / AIUpdateRate) Think();
  attacking();
  Turn();
  if (NavMeshAgent* agent = navAgent.get()) {
    agent->speed = body->GetCurrentMoveSpeed();
    // A proxy's agent only plans: the body walks its way by the motor, over the real ground
    // and against the real walls.
    if (&agent->object() != &object()) {
      Vec3 way = agent->desiredVelocity();
      way.y = 0;
      body->Move(way);
    }
  }
}

// ---- Thinking.

void AICharacterShooterNav::Think() {
  timeTmp = Now();
  const Vec3 here = transform().position();
  if (AIManager* manager = Norvo::Of(world()).aiManager.get())
    character->isSeeAround = manager->IsPlayerAround(here, SyncDistance);
  const float distance = Distance(PositionTarget, here);
  if (!ObjectTarget) {
    Patrol();
    return;
  }
  Fight(distance);
  // An unlocked enemy turns to the best target it can find now.
  if (!LockTarget && ObjectTarget)
    if (SceneObject* best = findTarget(); best && best != ObjectTarget.get()) {
      ObjectTarget = Ref<SceneObject>(best);
      timeTmpLoseTarget = Now();
    }
}

void AICharacterShooterNav::Patrol() {
  isShooting = false;
  if (Fighting) ObjectTarget = Ref<SceneObject>(findTarget());
  if (ObjectTarget) {
    // A target just taken counts as just seen, and its first manoeuvre is drawn at once rather
    // than after what was left of the patrol leg.
    aiState = 0;
    aiTime = 0;
    timeTmpLoseTarget = Now();
    ObjectHunted = nullptr;
    return;
  }
  if (aiState == 0) {
    aiState = 1;
    aiTime = world().random.Range(1.0f, IdleTime);
    ObjectHunted = Ref<SceneObject>(findPrey());
    PositionTarget = PositionMove = ObjectHunted ? ObjectHunted->transform().position() : getRandomGo();
    SetDestination(PositionMove);
  } else {
    FollowPrey();
  }
  if (aiTime > 0)
    aiTime -= 1 / AIUpdateRate;
  else
    aiState = 0;
  FaceWalkingDirection();
}

// The hunt goes where the prey goes; a prey that fell, or left the zone, ends the leg.
void AICharacterShooterNav::FollowPrey() {
  SceneObject* prey = ObjectHunted.get();
  if (!prey) return;
  const DamageManager* life = prey->GetComponent<DamageManager>();
  const std::optional<Circle> zone = SafeArea(world());
  const Vec3 at = prey->transform().position();
  if (!life || !life->IsAlive || !zone || AcrossTheGround(at, zone->centre) > zone->radius) {
    ObjectHunted = nullptr;
    aiState = 0;
    return;
  }
  if (Distance(at, PositionMove) <= kPreyMoved) return;
  PositionTarget = PositionMove = at;
  SetDestination(PositionMove);
}

void AICharacterShooterNav::DrawManoeuvre(float distance) {
  RandomSource& random = world().random;
  aiState = random.Range(0, 4);
  aiTime = random.Range(1.0f, CombatTime);
  if (distance < DistanceKill) aiState = random.Range(0, 2);
  if (aiState == 0)
    PositionMove = transform().position();
  else if (aiState == 1 || aiState == 2)
    PositionMove = getRandomGo();
}

Vec3 AICharacterShooterNav::AimPoint(Vec3 target) {
  RandomSource& random = world().random;
  const Vec3 error = Vec3{static_cast<float>(random.Range(-100, 100)), static_cast<float>(random.Range(-100, 100)),
                          static_cast<float>(random.Range(-100, 100))} /
                     100.0f * (Accuracy - 1);
  return target + error + Vec3::up() * (static_cast<float>(random.Range(0, 100)) / 100.0f);
}

void AICharacterShooterNav::Fight(float distance) {
  SceneObject* target = ObjectTarget.get();
  const DamageManager* life = target->GetComponent<DamageManager>();
  PositionTarget = target->transform().position();
  if (Transform* pointer = Pointer.get()) {
    const Vec3 aim = AimPoint(PositionTarget) - pointer->position();
    if (!IsZero(aim)) pointer->setRotation(Quat::LookRotation(aim.normalized()));
  }
  if (aiTime > 0)
    aiTime -= 1 / AIUpdateRate;
  else
    DrawManoeuvre(distance);

  const Vec3 here = transform().position();
  if (distance <= currentDistanceWeapon) {
    if (canSeeTarget(AimOrigin(), target)) {
      switch (aiState) {
        case 0:
          Attack();
          PositionMove = here;
          FaceTarget();
          break;
        case 1:
          // Strafes to the random point while facing the target.
          Attack();
          PositionMove = positionMoveTmp;
          FaceTarget();
          break;
        case 2:
          isShooting = false;
          PositionMove = positionMoveTmp;
          FaceWalkingDirection();
          break;
        default:
          break;
      }
      timeTmpLoseTarget = Now();
    } else {
      if (aiState != 2) PositionMove = PositionTarget;
      FaceWalkingDirection();
      isShooting = false;
      if (Now() >= timeTmpLoseTarget + TimeLoseTarget) {
        ObjectTarget = nullptr;
        return;
      }
    }
  } else if (distance <= DistanceMoveTo) {
    switch (aiState) {
      case 0:
        Attack();
        PositionMove = here;
        FaceTarget();
        break;
      case 1:
        PositionMove = PositionTarget;
        FaceTarget();
        break;
      case 2:
        PositionMove = positionMoveTmp;
        FaceWalkingDirection();
        break;
      default:
        break;
    }
  } else {
    ObjectTarget = nullptr;
    aiState = 0;
  }
  if (life && !life->IsAlive) {
    ObjectTarget = nullptr;
    aiState = 0;
  }
  SetDestination(PositionMove);
}

void AICharacterShooterNav::FaceTarget() { targetDirection = PositionTarget - transform().position(); }

void AICharacterShooterNav::FaceWalkingDirection() {
  const NavMeshAgent* agent = navAgent.get();
  targetDirection = agent ? agent->desiredVelocity().normalized() : Vec3::zero();
}

// Only the turn about the vertical axis: the body stays upright whatever the height of what
// it looks at.
void AICharacterShooterNav::Turn() {
  if (IsZero(targetDirection)) return;
  const Vec3 flat{targetDirection.x, 0, targetDirection.z};
  if (flat.sqrMagnitude() < 1e-8f) return;
  const Quat look = Quat::LookRotation(flat.normalized());
  transform().setRotation(Slerp(transform().rotation(), look, TurnSpeed * world().time.deltaTime));
}

// ---- Finding and seeing.

Vec3 AICharacterShooterNav::AimOrigin() const {
  if (const Transform* pointer = Pointer.get()) return pointer->position();
  return transform().position() + Vec3::up() * kEyeHeight;
}

template <class Visit>
void AICharacterShooterNav::ForEachLivingTarget(Visit visit) {
  AIManager* manager = Norvo::Of(world()).aiManager.get();
  if (!manager) return;
  SceneObject& self = RootOf(object());
  const Vec3 here = transform().position();
  for (const std::string& tag : TargetTag) {
    const TargetCollector* collector = manager->FindTargetTag(tag);
    if (!collector) continue;
    for (const Ref<SceneObject>& ref : collector->Targets) {
      SceneObject* candidate = ref.get();
      if (!candidate || &RootOf(*candidate) == &self) continue;
      const DamageManager* life = candidate->GetComponent<DamageManager>();
      if (!life || !life->IsAlive) continue;
      visit(*candidate, Distance(candidate->transform().position(), here));
    }
  }
}

SceneObject* AICharacterShooterNav::findTarget() {
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  ForEachLivingTarget([&](SceneObject& candidate, float distance) {
    if (distance <= bestDistance && (distance <= DistanceMoveTo || distance <= currentDistanceWeapon) &&
        (RushMode || canSeeTarget(AimOrigin(), &candidate))) {
      best = &candidate;
      bestDistance = distance;
    }
  });
  return best;
}

// Known, not seen: in a ring this small everyone is near anyway, and the hunt only brings the
// bot to where its search, which needs sight, takes over.
SceneObject* AICharacterShooterNav::findPrey() {
  const std::optional<Circle> zone = SafeArea(world());
  if (!Fighting || !zone || zone->radius > HuntZoneRadius) return nullptr;
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  ForEachLivingTarget([&](SceneObject& candidate, float distance) {
    if (distance < bestDistance && AcrossTheGround(candidate.transform().position(), zone->centre) <= zone->radius) {
      best = &candidate;
      bestDistance = distance;
    }
  });
  return best;
}

bool AICharacterShooterNav::canSeeTarget(Vec3 pointer, SceneObject* target) {
  if (!target) return false;
  const Vec3 aim = target->transform().position() +
                   Vec3::up() * (static_cast<float>(world().random.Range(0, 100)) / 100.0f);
  const Vec3 way = aim - pointer;
  if (IsZero(way)) return false;
  // The first thing along the ray that is not this enemy's own body: it does not block its
  // own sight, wherever the aim point sits in it. The ray ends a little past the aim point,
  // which lies in the target's body: nothing further can be the first thing hit, and the
  // ground beyond costs the most to cross.
  SceneObject& self = RootOf(object());
  const RaycastHit* nearest = nullptr;
  const std::vector<RaycastHit> hits =
      Physics::RaycastAll(pointer, way.normalized(), way.magnitude() + kSightMargin);
  for (const RaycastHit& hit : hits)
    if (hit.transform && &RootOf(hit.transform->object()) != &self && (!nearest || hit.distance < nearest->distance))
      nearest = &hit;
  return nearest && &RootOf(nearest->transform->object()) == &RootOf(*target);
}

// ---- Moving.

// In a match, anywhere in the current safe area, on whatever stands under the point.
Vec3 AICharacterShooterNav::getRandomGo() {
  RandomSource& random = world().random;
  if (const std::optional<Circle> zone = SafeArea(world())) {
    const Vec2 u = random.insideUnitCircle();
    const Vec3 p = zone->centre + Vec3{u.x * zone->radius, 0, u.y * zone->radius};
    const std::optional<RaycastHit> ground = Physics::Raycast(p + Vec3::up() * 100, Vec3{0, -1, 0});
    positionMoveTmp = ground ? ground->point : p;
  } else {
    positionMoveTmp =
        positionTemp + Vec3{random.Range(-PatrolRange, PatrolRange), 0, random.Range(-PatrolRange, PatrolRange)};
  }
  return positionMoveTmp;
}

void AICharacterShooterNav::SetDestination(Vec3 pos) {
  if (NavMeshAgent* agent = navAgent.get()) agent->SetDestination(pos);
}

// ---- Bursts: the held item's own trigger, so its fire rate and magazine hold.

void AICharacterShooterNav::Attack() {
  if (isShooting) return;
  sprayTime = world().random.Range(1.0f, SprayTimeMax);
  timeSprayTmp = Now();
  isShooting = true;
}

void AICharacterShooterNav::attacking() {
  if (!isShooting) return;
  CharacterSystem* body = character.get();
  CharacterInventory* inventory = body ? body->inventory.get() : nullptr;
  FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  const float now = Now();
  if (now > attackTemp + AttackDelay) {
    if (now < timeSprayTmp + sprayTime) {
      if (held) held->Trigger();
    } else {
      attackTemp = now;
      isShooting = false;
    }
  }
  if (held) held->OnTriggerRelease();
}

}  // namespace norvo
