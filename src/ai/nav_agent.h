#pragma once
// A navigation proxy: an object with the navigation agent that plans an enemy's way, kept near
// the enemy it serves. It leaves its owner's tree when it starts, so that the agent walks on its
// own and the owner's body (moved by its motor over the real ground) follows the agent's way;
// whenever the two are DistanceLimit apart it jumps back to the owner. It goes when the owner
// goes.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class NavMeshAgent;

class NavAgent : public Component {
 public:
  Ref<SceneObject> Owner;
  float DistanceLimit = 1;
  Ref<NavMeshAgent> navMeshAgent;
  bool Show = false;  // whether the proxy's renderer is drawn

  void Awake() override;
  void Start() override;
  void Update() override;

  void SetTarget(Vec3 pos);
};

}  // namespace norvo
