/*
 * Start stamps the time and finds a root if none was set; Update polls two gates, the delay and
 * the root's speed, then freezes the body once.
 */
#include "characters/ragdoll_replace.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_COMPONENT(RagdollReplace, Component) {
  type.fields<&Self::DisableDelay, &Self::RootRagdoll>();
}

void RagdollReplace::Start() {
  timeTemp = static_cast<float>(world().time.time);
  if (!RootRagdoll) FindRoot(transform());
}

// Depth first: a child with a body ends the walk of its level; one without is searched first.
void RagdollReplace::FindRoot(Transform& t) {
  for (Transform* child : std::vector<Transform*>(t.children())) {
    if (child->object().GetComponent<Rigidbody>()) {
      RootRagdoll = Ref<SceneObject>(&child->object());
      return;
    }
    FindRoot(*child);
  }
}

void RagdollReplace::Update() {
  if (world().time.time < timeTemp + DisableDelay) return;
  // The limit is on squared speed: 0.01 means 0.1 units per second. With no root, or no body on
  // it, the delay alone decides.
  if (SceneObject* root = RootRagdoll.get())
    if (Rigidbody* body = root->GetComponent<Rigidbody>(); body && body->velocity().sqrMagnitude() > 0.01f) return;
  // Kinematic before the colliders go: a body still under gravity would fall through the floor.
  for (Rigidbody* body : object().GetComponentsInChildren<Rigidbody>(true)) body->isKinematic = true;
  for (Collider* collider : object().GetComponentsInChildren<Collider>(true)) world().Destroy(collider);
  world().Destroy(this);
}

}  // namespace norvo
