#include "platform/replication/network_transform.h"

#include <algorithm>

#include "platform/engine/world.h"

namespace norvo {

namespace {
constexpr double kRefreshSeconds = 1.0;
}  // namespace

NORVO_NETWORK_COMPONENT(NetworkTransform, NetworkBehaviour) {
  type.fields<&Self::sendInterval, &Self::movementThreshold, &Self::snapThreshold>();
  type.commands<&Self::CmdSyncTransform>(kUnreliableChannel)
      .rpcs<&Self::RpcSyncTransform>(kUnreliableChannel);
}

void NetworkTransform::OnStartClient() {
  *target_ = {transform().position(), transform().rotation(), false};
}

bool NetworkTransform::changedSinceSent() const {
  if (!sent_->known) return true;
  const Transform& t = transform();
  return (t.position() - sent_->position).magnitude() > movementThreshold ||
         Angle(t.rotation(), sent_->rotation) > 0.1f;
}

void NetworkTransform::sendPose() {
  const Transform& t = transform();
  *sent_ = {t.position(), t.rotation(), true};
  *lastSend_ = world().time.time;
  if (isServer()) Rpc<&NetworkTransform::RpcSyncTransform>(sent_->position, sent_->rotation);
  else Command<&NetworkTransform::CmdSyncTransform>(sent_->position, sent_->rotation);
}

void NetworkTransform::Update() {
  if (!netId()) return;
  if (hasAuthority()) {
    // An unchanged pose is sent again now and then: the last update of a move may have been lost.
    const double since = world().time.time - *lastSend_ + 1e-6;
    if (since >= sendInterval && (changedSinceSent() || since >= kRefreshSeconds)) sendPose();
    return;
  }
  if (!target_->known) return;
  Transform& t = transform();
  const Vec3 p = t.position();
  if ((target_->position - p).magnitude() > snapThreshold) {
    t.SetPositionAndRotation(target_->position, target_->rotation);
    return;
  }
  // Cover the distance in about one send interval, so the copy arrives as the next pose does.
  const float k = sendInterval > 0 ? std::clamp(world().time.deltaTime / sendInterval, 0.0f, 1.0f) : 1.0f;
  t.SetPositionAndRotation(Lerp(p, target_->position, k), Slerp(t.rotation(), target_->rotation, k));
}

void NetworkTransform::CmdSyncTransform(Vec3 position, Quat rotation) {
  // The server takes the owner's pose as it is and passes it on.
  transform().SetPositionAndRotation(position, rotation.normalized());
  *sent_ = {position, rotation, true};
  Rpc<&NetworkTransform::RpcSyncTransform>(position, rotation);
}

void NetworkTransform::RpcSyncTransform(Vec3 position, Quat rotation) {
  if (hasAuthority() || isServer()) return;  // its own pose coming back, or the host's copy
  *target_ = {position, rotation.normalized(), true};
}

}  // namespace norvo
