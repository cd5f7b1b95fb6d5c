#pragma once
// Bends the upper body to the look pitch. The local player's copy takes the pitch from its head
// camera and sends it a few times a second on the unreliable channel; every other copy turns
// toward the newest pitch it heard over the time between the last two.
#include "platform/animation/animator.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;

class CharacterAnimation : public NetworkBehaviour {
 public:
  static constexpr const char* kUpperChest = "UpperChest";  // the bone that bends

  Ref<Animator> animator;           // found at start
  Ref<Transform> headCamera;        // unset: the first-person camera among the character's children
  Quat UpperBodyRotation;           // given to the upper chest in the animator's IK pass
  Ref<CharacterSystem> character;   // found at start
  float cameraRotationSync = 0;     // synchronised: the newest pitch heard, degrees
  float timeLastTrip = 0;
  float latencyTime = 0;
  float timeTmpsending = 0;

  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layer) override;

  void CmdCameraUpdate(float camRotaion);
  void RpcRotation(float camRotaion);

 private:
  float LocalPitch() const;
};

}  // namespace norvo
