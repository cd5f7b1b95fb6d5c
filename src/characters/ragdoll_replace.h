#pragma once
// On a dead-body template: once the body has lain still (after DisableDelay seconds and when its
// root part barely moves), every part is frozen (kinematic), its colliders go, and so does this.
#include "platform/engine/component.h"

namespace norvo {

class RagdollReplace : public Component {
 public:
  float DisableDelay = 5;
  Ref<SceneObject> RootRagdoll;  // the part whose motion decides; found at start when not set
  float timeTemp = 0;            // time of start

  void Start() override;
  void Update() override;

 private:
  void FindRoot(Transform& t);
};

}  // namespace norvo
