#pragma once
// An object that walks the nav-mesh: give it a destination and it paths there, steering round
// other agents by avoidance priority (0 most important .. 99). Unless told otherwise it moves
// its object (and turns it to face where it walks); moving the object by code warps the agent.
#include "platform/engine/component.h"
#include "platform/engine/ref.h"
#include "platform/navigation/nav_crowd.h"

namespace norvo {

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;
  float angularSpeed = 120;  // degrees per second, for turning the object
  float acceleration = 8;
  float stoppingDistance = 0;
  float radius = 0.5f;
  float height = 2;
  float baseOffset = 0;      // the object stands this far above the mesh
  int avoidancePriority = 50;
  bool updatePosition = true;
  bool updateRotation = true;
  bool isStopped = false;    // keeps the path but stands still

  // False when the destination or the agent is off the mesh.
  bool SetDestination(Vec3 target);
  Vec3 destination() const;
  void ResetPath();
  bool Warp(Vec3 position);
  Vec3 velocity() const;
  Vec3 desiredVelocity() const;
  float remainingDistance() const;
  bool hasPath() const;
  bool pathPending() const;
  bool isOnNavMesh() const;
  Vec3 nextPosition() const;  // where the agent is on the mesh

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavigationService;
  nav::AgentSettings Settings() const;
  nav::AgentState State() const;
  void Join(nav::NavCrowd& crowd);      // (re)creates the agent in a fresh crowd
  void BeforeUpdate(nav::NavCrowd& crowd);
  void AfterUpdate(nav::NavCrowd& crowd, float dt);
  PerInstance<nav::AgentId> id_;
  PerInstance<nav::AgentSettings> applied_;
  PerInstance<Vec3> written_;  // the position the agent last gave its object
  PerInstance<bool> wantsDestination_;
  Vec3 destination_;
};

}  // namespace norvo
