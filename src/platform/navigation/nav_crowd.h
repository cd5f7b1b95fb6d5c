#pragma once
// Agents walking a NavMesh together, steering round each other (DetourCrowd underneath).
//
// Avoidance priority follows the usual convention: 0 is the most important, 99 the least.
// Detour has no priorities, so they become how hard an agent holds to its own course: an
// important agent keeps its desired velocity and barely separates; a less important one
// weighs sidestepping more and keeps a wider berth, so in a meeting it is the one that yields.
#include <memory>
#include <optional>

#include "platform/navigation/nav_mesh.h"

namespace norvo::nav {

enum class AgentId : uint32_t { None = 0 };

struct AgentSettings {
  float radius = 0.5f;
  float height = 2.0f;
  float speed = 3.5f;
  float acceleration = 8.0f;
  float stoppingDistance = 0;  // the agent stops this far short of its destination
  int avoidancePriority = 50;  // 0..99
};

struct AgentState {
  Vec3 position;
  Vec3 velocity;
  Vec3 desiredVelocity;       // along the path, before avoidance
  Vec3 destination;
  float remainingDistance = 0;  // along the path; 0 without a destination
  bool hasPath = false;
  bool pathPending = false;
  bool isOnNavMesh = false;
};

class NavCrowd {
 public:
  // `mesh` must outlive the crowd.
  explicit NavCrowd(const NavMesh& mesh, int maxAgents = 256);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // None when the crowd is full. An agent placed off the mesh exists but stays off it until warped.
  AgentId AddAgent(Vec3 position, const AgentSettings& settings);
  void RemoveAgent(AgentId id);
  const AgentSettings* GetSettings(AgentId id) const;
  void SetSettings(AgentId id, const AgentSettings& settings);
  // False when the destination is nowhere near the mesh or the agent is off it.
  bool SetDestination(AgentId id, Vec3 destination);
  void ResetPath(AgentId id);
  // Teleports onto the mesh near `position`, keeping the destination. False when off the mesh.
  bool Warp(AgentId id, Vec3 position);
  AgentState GetState(AgentId id) const;
  int agentCount() const;

  void Update(float dt);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo::nav
