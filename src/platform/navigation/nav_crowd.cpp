// Crowd agents on DetourCrowd, with stopping distance, warp and priorities added.
#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <map>

#include "platform/navigation/nav_crowd.h"
#include "platform/navigation/nav_local.h"

namespace norvo::nav {

namespace {

// Each band is one slot of the crowd's obstacle avoidance parameters, filled in the NavCrowd
// constructor.
constexpr int kPriorityBands = 4;
// A destination moved less than this is the same destination: no new path search.
constexpr float kSameDestination = 0.1f;

Vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

// Integer division makes bands of 25: priority 24 gives 96 / 100 = 0, 25 gives 1, and 99 gives 396
// / 100 = 3, so the result is a valid band index.
int BandOf(int priority) { return std::clamp(priority, 0, 99) * kPriorityBands / 100; }

// Turns settings into Detour's parameters, raising sizes and limits that are too small. AddAgent
// and SetSettings both use it, so an agent gets the same result at creation and on a later change.
dtCrowdAgentParams ParamsOf(const AgentSettings& s) {
  dtCrowdAgentParams p{};
  p.radius = std::max(s.radius, 0.01f);
  p.height = std::max(s.height, 0.01f);
  p.maxAcceleration = std::max(s.acceleration, 0.0f);
  p.maxSpeed = std::max(s.speed, 0.0f);
  p.collisionQueryRange = p.radius * 12;
  p.pathOptimizationRange = p.radius * 30;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                  DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  int priority = std::clamp(s.avoidancePriority, 0, 99);
  p.obstacleAvoidanceType = static_cast<unsigned char>(BandOf(priority));
  // Runs from 0.5 at priority 0 to 3.0 at priority 99.
  p.separationWeight = 0.5f + 2.5f * priority / 99.0f;
  p.queryFilterType = 0;
  return p;
}

}  // namespace

struct NavCrowd::Impl {
  struct Agent {
    // Slot in the crowd, which Detour may hand to a new agent after removal; it is not the public
    // AgentId.
    int index = -1;
    AgentSettings settings;
    Vec3 destination;
    bool hasDestination = false;
    bool stopped = false;  // within the stopping distance: the move target is dropped, not the destination
  };

  const NavMesh& mesh;
  dtCrowd* crowd = nullptr;
  std::map<uint32_t, Agent> agents;
  // Starts at 1 because 0 is AgentId::None. Ids come from this counter rather than the slot, so
  // the id of a removed agent does not find the slot's next user.
  uint32_t nextId = 1;

  explicit Impl(const NavMesh& m) : mesh(m) {}
  ~Impl() { dtFreeCrowd(crowd); }

  Agent* Find(AgentId id) {
    auto it = agents.find(static_cast<uint32_t>(id));
    return it == agents.end() ? nullptr : &it->second;
  }
  const Agent* Find(AgentId id) const { return const_cast<Impl*>(this)->Find(id); }

  bool Nearest(Vec3 p, dtPolyRef& ref, float* out) const {
    // The status of the query is ignored, so ref must start at 0; it stays 0 when no polygon is in
    // reach, and out is then not to be used.
    ref = 0;
    crowd->getNavMeshQuery()->findNearestPoly(&p.x, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref, out);
    return ref != 0;
  }

  // Asks for a path to the mesh point nearest the destination. The destination itself stays as the
  // caller gave it, and a failed search leaves stopped unchanged.
  bool Request(Agent& a) {
    dtPolyRef ref;
    float target[3];
    if (!Nearest(a.destination, ref, target)) return false;
    a.stopped = false;
    return crowd->requestMoveTarget(a.index, ref, target);
  }

  float Remaining(const Agent& a) const {
    if (!a.hasDestination) return 0;
    const dtCrowdAgent* ag = crowd->getAgent(a.index);
    Vec3 pos = ToVec(ag->npos);
    // Without a valid path there are no corners to follow, so the straight distance stands in.
    if (a.stopped || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return Distance(pos, a.destination);
    float d = 0;
    Vec3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
      Vec3 c = ToVec(&ag->cornerVerts[i * 3]);
      d += Distance(prev, c);
      prev = c;
    }
    // Corners reach only a few turns ahead; the rest of the way counts as a straight line.
    if (ag->ncorners == 0 || !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
      d += Distance(prev, ToVec(ag->corridor.getTarget()));
    return d;
  }
};

NavCrowd::NavCrowd(const NavMesh& mesh, int maxAgents) : impl_(std::make_unique<Impl>(mesh)) {
  impl_->crowd = dtAllocCrowd();
  // Detour derives its search box from this radius, so it also governs how far from the mesh a
  // position or destination may lie.
  float maxRadius = std::max(1.0f, mesh.settings().agentRadius * 2);
  impl_->crowd->init(std::max(maxAgents, 1), maxRadius, mesh.impl().mesh);
  // Agents use filter 0, which must accept the flag BuildTile puts on walkable polygons.
  impl_->crowd->getEditableFilter(0)->setIncludeFlags(kWalkableFlag);
  // Band 0 holds the most important agents: they keep to their course and care little about
  // the side they pass on; the last band gives way.
  const float desiredWeight[kPriorityBands] = {4.0f, 2.5f, 1.75f, 1.0f};
  const float sideWeight[kPriorityBands] = {0.25f, 0.5f, 0.75f, 1.0f};
  for (int band = 0; band < kPriorityBands; ++band) {
    // Slot 0 is itself rewritten in the first pass, so later bands start from band 0's values;
    // anything that differs between bands must be set in this loop.
    dtObstacleAvoidanceParams p = *impl_->crowd->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 7;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 3;
    p.weightDesVel = desiredWeight[band];
    p.weightSide = sideWeight[band];
    impl_->crowd->setObstacleAvoidanceParams(band, &p);
  }
}

NavCrowd::~NavCrowd() = default;

AgentId NavCrowd::AddAgent(Vec3 position, const AgentSettings& settings) {
  dtCrowdAgentParams p = ParamsOf(settings);
  int index = impl_->crowd->addAgent(&position.x, &p);
  if (index < 0) return AgentId::None;
  AgentId id = static_cast<AgentId>(impl_->nextId++);
  Impl::Agent& a = impl_->agents[static_cast<uint32_t>(id)];
  a.index = index;
  a.settings = settings;
  // Gives GetState a sensible destination before one is set; hasDestination stays false.
  a.destination = position;
  return id;
}

void NavCrowd::RemoveAgent(AgentId id) {
  Impl::Agent* a = impl_->Find(id);
  if (!a) return;
  impl_->crowd->removeAgent(a->index);
  impl_->agents.erase(static_cast<uint32_t>(id));
}

// The pointer refers to the stored settings: it ends with RemoveAgent and sees later SetSettings
// calls.
const AgentSettings* NavCrowd::GetSettings(AgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a ? &a->settings : nullptr;
}

void NavCrowd::SetSettings(AgentId id, const AgentSettings& settings) {
  Impl::Agent* a = impl_->Find(id);
  if (!a) return;
  a->settings = settings;
  dtCrowdAgentParams p = ParamsOf(settings);
  impl_->crowd->updateAgentParameters(a->index, &p);
}

// Avoids a new path search where it can, since callers may repeat the same destination often. An
// agent at rest that is still within its stopping distance stays at rest; one that is not gets a
// new request even for the same point, because its move target was dropped.
bool NavCrowd::SetDestination(AgentId id, Vec3 destination) {
  Impl::Agent* a = impl_->Find(id);
  if (!a) return false;
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->index);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) return false;
  bool same = a->hasDestination && Distance(a->destination, destination) < kSameDestination;
  a->destination = destination;
  a->hasDestination = true;
  if (a->stopped && Distance(ToVec(ag->npos), destination) <= a->settings.stoppingDistance) return true;
  // A failed target is asked for again even when the destination has not moved.
  if (same && !a->stopped && ag->targetState != DT_CROWDAGENT_TARGET_FAILED) return true;
  if (impl_->Request(*a)) return true;
  a->hasDestination = false;
  return false;
}

void NavCrowd::ResetPath(AgentId id) {
  Impl::Agent* a = impl_->Find(id);
  if (!a) return;
  impl_->crowd->resetMoveTarget(a->index);
  a->hasDestination = false;
  a->stopped = false;
}

bool NavCrowd::Warp(AgentId id, Vec3 position) {
  Impl::Agent* a = impl_->Find(id);
  if (!a) return false;
  dtPolyRef ref;
  float p[3];
  // Checked before anything is changed, so a failed warp leaves the agent as it was.
  if (!impl_->Nearest(position, ref, p)) return false;
  // Detour has no teleport: put the agent on its new polygon with a fresh corridor.
  impl_->crowd->resetMoveTarget(a->index);
  dtCrowdAgent* ag = impl_->crowd->getEditableAgent(a->index);
  // The corridor must start at the polygon and point the agent is given below. Boundary,
  // neighbours and corners describe the old place, and leftover velocity would carry the agent on
  // after landing.
  ag->corridor.reset(ref, p);
  ag->boundary.reset();
  ag->partial = false;
  ag->topologyOptTime = 0;
  ag->targetReplanTime = 0;
  ag->nneis = 0;
  ag->ncorners = 0;
  ag->desiredSpeed = 0;
  dtVset(ag->dvel, 0, 0, 0);
  dtVset(ag->nvel, 0, 0, 0);
  dtVset(ag->vel, 0, 0, 0);
  dtVcopy(ag->npos, p);
  // This also brings an agent that was added off the mesh into play.
  ag->state = DT_CROWDAGENT_STATE_WALKING;
  // The old path began elsewhere, so it is searched anew; a destination that can't be requested is
  // dropped.
  if (a->hasDestination && !impl_->Request(*a)) a->hasDestination = false;
  return true;
}

AgentState NavCrowd::GetState(AgentId id) const {
  const Impl::Agent* a = impl_->Find(id);
  if (!a) return {};
  const dtCrowdAgent* ag = impl_->crowd->getAgent(a->index);
  AgentState s;
  s.position = ToVec(ag->npos);
  s.velocity = ToVec(ag->vel);
  s.desiredVelocity = ToVec(ag->dvel);
  s.destination = a->destination;
  s.remainingDistance = impl_->Remaining(*a);
  s.isOnNavMesh = ag->state != DT_CROWDAGENT_STATE_INVALID;
  // An agent resting at its stopping distance has no move target, so this is false while its
  // destination remains.
  s.hasPath = a->hasDestination && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
  s.pathPending = a->hasDestination && (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                                        ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                                        ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
  return s;
}

int NavCrowd::agentCount() const { return static_cast<int>(impl_->agents.size()); }

void NavCrowd::Update(float dt) {
  // Written this way round so that a NaN step is refused as well.
  if (!(dt > 0)) return;
  // Runs before the loop, which needs this step's velocities and corners.
  impl_->crowd->update(dt, nullptr);
  for (auto& [id, a] : impl_->agents) {
    if (!a.hasDestination || a.stopped || a.settings.stoppingDistance <= 0) continue;
    const dtCrowdAgent* ag = impl_->crowd->getAgent(a.index);
    // While the path is pending Remaining gives a straight line, which could end the walk too
    // early on a winding route.
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
    // Let go of the target a braking distance early, so the agent comes to rest at the
    // stopping distance rather than sliding past it.
    float speed = dtVlen(ag->vel);
    // Braking distance is v * v / 2a: at speed 3.5 and acceleration 8 it is 12.25 / 16 = 0.77, so
    // a stopping distance of 1 lets go at 1.77. The floor of 0.1 avoids dividing by zero.
    float braking = speed * speed / (2 * std::max(a.settings.acceleration, 0.1f));
    if (impl_->Remaining(a) <= a.settings.stoppingDistance + braking) {
      impl_->crowd->resetMoveTarget(a.index);
      a.stopped = true;
    }
  }
}

}  // namespace norvo::nav
