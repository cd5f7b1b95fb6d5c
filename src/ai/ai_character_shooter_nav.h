#pragma once
// The brain of an enemy (a zombie or an armed bot): it runs on the server only and drives an
// ordinary networked character, which every client then sees through the character's own
// synchronisation. A few times a second it thinks: without a target it looks for one (through
// the AI manager's shared lists) and otherwise patrols round its start, or inside the match's
// safe zone, where a bot hunts the nearest one it knows of once the zone has become small; with
// one it draws a manoeuvre every few seconds (stand and shoot, strafe and shoot, reposition, or
// keep going), closes in when it loses sight, and drops the target when it dies, runs out of
// range or stays unseen for TimeLoseTarget seconds. Every frame it turns the
// body, fires the held item in bursts through the item's own trigger (so the item's fire rate,
// magazine and the server's checks of a shot hold for it as for a player) and walks the body
// along its navigation agent's path.
#include <string>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;
class NavMeshAgent;

class AICharacterShooterNav : public NetworkBehaviour {
 public:
  std::vector<std::string> TargetTag{"Player"};
  bool LockTarget = true;     // false: a search also runs at the end of every thinking step
  float AIUpdateRate = 8;     // thinking steps a second
  float SyncDistance = 10;    // a player this near makes the character send its moves at full rate
  float Accuracy = 0.5f;      // 1 aims exactly; the error grows with 1 - Accuracy
  float CombatTime = 10;      // longest manoeuvre, seconds
  float IdleTime = 30;        // longest patrol leg, seconds
  float DistanceAttack = 300; // cap on the held item's reach
  float DistanceKill = 10;    // nearer than this only manoeuvres 0 and 1 are drawn
  float DistanceMoveTo = 20;  // chase range beyond the reach; also the search radius
  float TurnSpeed = 10;
  bool Fighting = true;       // false: it never looks for targets
  bool RushMode = false;      // targets are taken without being seen
  float PatrolRange = 10;     // half-width of the patrol square round the start
  float AttackDelay = 0.5f;   // pause between two bursts, seconds
  float SprayTimeMax = 10;    // longest burst, seconds
  float TimeLoseTarget = 10;  // how long a target in reach may stay unseen
  float IdleSoundDelay = 10;  // longest pause between idle sounds, seconds
  Ref<Transform> Pointer;     // where it aims from; its forward is turned to the aim point
  // Once the match's safe zone has a radius of at most this, a patrol leg heads for the nearest
  // living target inside it instead of a random point: in a small ring the last few must meet,
  // as players expect of a match's end. 0 never hunts.
  float HuntZoneRadius = 0;

  // Working state.
  Ref<SceneObject> ObjectTarget;
  Vec3 PositionTarget;    // the target's last known place, or the patrol goal
  Vec3 PositionMove;      // where the agent is sent
  Vec3 positionTemp;      // the start
  Vec3 positionMoveTmp;   // the last random point drawn
  Vec3 targetDirection;   // the way the body turns to; zero keeps it
  int aiState = 0;        // patrol: 0 pick a point, 1 walking; combat: the manoeuvre 0..3
  float aiTime = 0;       // seconds left of the patrol leg or manoeuvre
  float timeTmp = 0;      // time of the last thinking step
  float attackTemp = 0;   // when the last burst ended
  float sprayTime = 0;
  float timeSprayTmp = 0;
  bool isShooting = false;
  float currentDistanceWeapon = 0;
  float timeTmpLoseTarget = 0;  // when the target was last seen in reach
  float soundTime = 0;
  float soundTimeDuration = 0;
  Ref<CharacterSystem> character;
  Ref<NavMeshAgent> navAgent;
  Ref<SceneObject> ObjectHunted;  // the one a patrol leg heads for, or none

  void Awake() override;
  void Update() override;

  void Attack();
  void attacking();
  bool canSeeTarget(Vec3 pointer, SceneObject* target);
  SceneObject* findTarget();
  // The nearest living target inside the match's safe zone, when that zone is small enough to
  // hunt in and this enemy fights; else none.
  SceneObject* findPrey();
  Vec3 getRandomGo();
  void SetDestination(Vec3 pos);

  // The point aimed at for a target at `target`: an error of up to (1 - Accuracy) on each axis
  // and a random height of 0..0.99 above it.
  Vec3 AimPoint(Vec3 target);
  // Draws the next combat manoeuvre; `distance` is the target's.
  void DrawManoeuvre(float distance);

 private:
  void Think();
  void Patrol();
  void FollowPrey();
  // Calls `visit(object, distance)` for every living target of TargetTag that is not this enemy.
  template <class Visit>
  void ForEachLivingTarget(Visit visit);
  void Fight(float distance);
  void FaceWalkingDirection();
  void FaceTarget();
  void Turn();
  // Where sight and shots start: Pointer, else the body's eye height.
  Vec3 AimOrigin() const;
  float Now() const;
};

}  // namespace norvo
