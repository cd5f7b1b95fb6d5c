/*
 * Carries values between a scene object and its agent in the crowd that NavigationService owns.
 * Join creates the crowd agent; after that, each frame BeforeUpdate sends changed settings and
 * outside moves in, the crowd steps, and AfterUpdate copies position and heading back to the
 * object. The crowd is looked up again for each outside call, because a rebuild replaces it.
 */
#include "platform/navigation/nav_mesh_agent.h"

#include "platform/engine/object.h"
#include "platform/engine/reflect.h"
#include "platform/navigation/navigation_service.h"

namespace norvo {

NORVO_COMPONENT(NavMeshAgent, Component) {
  type.fields<&Self::speed, &Self::angularSpeed, &Self::acceleration, &Self::stoppingDistance, &Self::radius,
              &Self::height, &Self::baseOffset, &Self::avoidancePriority, &Self::updatePosition, &Self::updateRotation,
              &Self::isStopped>()
      .nonNegative<&Self::radius, &Self::height>();
  type.methods<&Self::SetDestination, &Self::ResetPath>();
}

namespace {

// Teleports shorter than this are the agent's own rounding, not code moving the object.
constexpr float kMovedByCode = 1e-3f;

nav::NavCrowd* CrowdOf(const NavMeshAgent& a) {
  auto* s = a.world().findService<NavigationService>();
  return s ? s->crowd() : nullptr;
}

}  // namespace

nav::AgentSettings NavMeshAgent::Settings() const {
  nav::AgentSettings s;
  s.radius = radius;
  s.height = height;
  // Stopping is sent as speed 0, so the path stays and BeforeUpdate passes the change on like any
  // other.
  s.speed = isStopped ? 0 : speed;
  s.acceleration = acceleration;
  s.stoppingDistance = stoppingDistance;
  s.avoidancePriority = avoidancePriority;
  return s;
}

nav::AgentState NavMeshAgent::State() const {
  nav::NavCrowd* crowd = CrowdOf(*this);
  return crowd ? crowd->GetState(*id_) : nav::AgentState{};
}

void NavMeshAgent::OnEnable() { world().service<NavigationService>().Add(*this); }
void NavMeshAgent::OnDisable() { world().service<NavigationService>().Remove(*this); }

void NavMeshAgent::Join(nav::NavCrowd& crowd) {
  *applied_ = Settings();
  *id_ = crowd.AddAgent(transform().position() - Vec3::up() * baseOffset, *applied_);
  *written_ = transform().position();
  // A fresh crowd knows no earlier targets, so a remembered one is requested again.
  if (*wantsDestination_) crowd.SetDestination(*id_, destination_);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  // Stored before the crowd is asked, so a target that returns false here is still tried at the
  // next Join.
  destination_ = target;
  *wantsDestination_ = true;
  nav::NavCrowd* crowd = CrowdOf(*this);
  return crowd && crowd->SetDestination(*id_, target);
}

Vec3 NavMeshAgent::destination() const { return destination_; }

void NavMeshAgent::ResetPath() {
  *wantsDestination_ = false;
  if (nav::NavCrowd* crowd = CrowdOf(*this)) crowd->ResetPath(*id_);
}

bool NavMeshAgent::Warp(Vec3 position) {
  nav::NavCrowd* crowd = CrowdOf(*this);
  if (!crowd || !crowd->Warp(*id_, position - Vec3::up() * baseOffset)) return false;
  // Takes the position the crowd reports, not the one asked for; recording it in written_ keeps
  // BeforeUpdate from seeing this as another move.
  transform().setPosition(crowd->GetState(*id_).position + Vec3::up() * baseOffset);
  *written_ = transform().position();
  return true;
}

Vec3 NavMeshAgent::velocity() const { return State().velocity; }
Vec3 NavMeshAgent::desiredVelocity() const { return State().desiredVelocity; }
float NavMeshAgent::remainingDistance() const { return State().remainingDistance; }
bool NavMeshAgent::hasPath() const { return State().hasPath; }
bool NavMeshAgent::pathPending() const { return State().pathPending; }
bool NavMeshAgent::isOnNavMesh() const { return State().isOnNavMesh; }
Vec3 NavMeshAgent::nextPosition() const { return State().position; }

void NavMeshAgent::BeforeUpdate(nav::NavCrowd& crowd) {
  nav::AgentSettings s = Settings();
  const nav::AgentSettings& a = *applied_;
  // A field added to Settings() must be compared here too, or a change to it alone is not sent.
  if (s.radius != a.radius || s.height != a.height || s.speed != a.speed || s.acceleration != a.acceleration ||
      s.stoppingDistance != a.stoppingDistance || s.avoidancePriority != a.avoidancePriority) {
    *applied_ = s;
    crowd.SetSettings(*id_, s);
  }
  // An object moved 0.5 since the last write warps its agent; a drift of 0.0005 is ignored.
  if (updatePosition && Distance(transform().position(), *written_) > kMovedByCode) Warp(transform().position());
}

void NavMeshAgent::AfterUpdate(nav::NavCrowd& crowd, float dt) {
  nav::AgentState st = crowd.GetState(*id_);
  if (!st.isOnNavMesh) return;
  if (updatePosition) {
    transform().setPosition(st.position + Vec3::up() * baseOffset);
    *written_ = transform().position();
  }
  // Height is dropped so that walking a slope doesn't tilt the object. Below 0.1 units per second
  // (0.01 squared) it keeps its last heading.
  Vec3 flat{st.velocity.x, 0, st.velocity.z};
  if (updateRotation && flat.sqrMagnitude() > 0.01f)
    transform().setRotation(RotateTowards(transform().rotation(), Quat::LookRotation(flat), angularSpeed * dt));
}

}  // namespace norvo
