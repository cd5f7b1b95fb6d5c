#include "ai/nav_agent.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_COMPONENT(NavAgent, Component) {
  type.fields<&Self::Owner, &Self::DistanceLimit, &Self::Show>().nonNegative<&Self::DistanceLimit>();
  type.methods<&Self::SetTarget>();
}

namespace {
// An owner shrunk to this scale has been put away.
constexpr float kShrunkAway = 1e-6f;
}  // namespace

void NavAgent::Awake() {
  GetComponentUnlessSet(navMeshAgent);
  if (NavMeshAgent* agent = navMeshAgent.get()) agent->avoidancePriority = world().random.Range(0, 100);
  if (Renderer* shown = GetComponent<Renderer>()) shown->SetEnabled(Show);
}

void NavAgent::Start() {
  if (transform().parent()) transform().SetParent(nullptr, true);
}

void NavAgent::Update() {
  SceneObject* owner = Owner.get();
  if (!owner || owner->transform().localScale() == Vec3{kShrunkAway, kShrunkAway, kShrunkAway}) {
    world().Destroy(&object());
    return;
  }
  const Vec3 at = owner->transform().position();
  if (Distance(transform().position(), at) >= DistanceLimit) transform().setPosition(at);
}

void NavAgent::SetTarget(Vec3 pos) {
  if (NavMeshAgent* agent = navMeshAgent.get()) agent->SetDestination(pos);
}

}  // namespace norvo
