#pragma once
// Bends the upper body to the look pitch. The local player's copy takes the pitch from its head
// camera; the character sends it with its transform (CharacterSystem::CmdUpdateTransform), a few
// times a second on the unreliable channel, and hands it here on arrival: CmdCameraUpdate on the
// server, RpcRotation on every client. Every other copy turns toward the newest pitch it heard
// over the time between the last two.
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

  void Start() override;
  void Update() override;
  void OnAnimatorIK(int layer) override;

  // The pitch the character sends with its transform: the head's on the local player's copy,
  // else the newest heard.
  float SentPitch() const;
  // Server: the pitch a transform brought from its owner; a pitch that is not a number is not
  // taken, and RelayedPitch stays the last good one.
  void CmdCameraUpdate(float camRotaion);
  float RelayedPitch() const { return relayedPitch_; }
  // Every machine: the pitch a relayed transform brought.
  void RpcRotation(float camRotaion);

 private:
  float LocalPitch() const;
  float relayedPitch_ = 0;
};

}  // namespace norvo
