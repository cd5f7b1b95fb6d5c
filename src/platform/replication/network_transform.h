#pragma once
// Keeps an object's position and rotation the same on every machine. Whoever has authority over
// the object (its owning client, or the server for an unowned one) sends its pose at most every
// `sendInterval` seconds when it has changed (and once a second anyway, since an update may be
// lost), on the unreliable channel 1; the server relays an
// owner's pose to everyone. Copies glide to the newest pose (or jump when it is far). A disabled
// component neither sends nor moves its object.
#include "platform/replication/network_behaviour.h"

namespace norvo {

class NetworkTransform : public NetworkBehaviour {
 public:
  float sendInterval = 0.1f;        // seconds between updates
  float movementThreshold = 0.001f; // smaller moves (and turns below 0.1 degree) are not sent
  float snapThreshold = 5;          // a copy farther than this from the pose jumps to it

  void OnStartClient() override;
  void Update() override;

  void CmdSyncTransform(Vec3 position, Quat rotation);
  void RpcSyncTransform(Vec3 position, Quat rotation);

  Vec3 targetPosition() const { return target_->position; }
  Quat targetRotation() const { return target_->rotation; }

 private:
  struct Pose {
    Vec3 position;
    Quat rotation;
    bool known = false;
  };
  bool changedSinceSent() const;
  void sendPose();
  PerInstance<Pose> target_;  // newest pose received
  PerInstance<Pose> sent_;    // last pose sent
  PerInstance<double> lastSend_;
};

}  // namespace norvo
