#include "platform/replication/network_identity.h"

#include "platform/engine/world.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(NetworkIdentity, Component) { type.fields<&Self::serverOnly>(); }

uint32_t TemplateIdOf(std::string_view path) {
  uint32_t h = 2166136261u;
  for (char c : path) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // give machines different ids.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h ? h : 1;  // 0 is "no template"
}

const std::vector<NetworkBehaviour*>& NetworkIdentity::behaviours() const {
  if (!state_->behavioursKnown) {
    state_->behaviours = object().GetComponents<NetworkBehaviour>();
    state_->behavioursKnown = true;
  }
  return state_->behaviours;
}

NetworkBehaviour* NetworkIdentity::behaviour(uint32_t index) const {
  const auto& list = behaviours();
  return index < list.size() ? list[index] : nullptr;
}

uint32_t NetworkIdentity::callSlot(const NetworkBehaviour& behaviour, const NetCallInfo& call) const {
  uint32_t first = 0;
  for (const NetworkBehaviour* b : behaviours()) {
    if (b == &behaviour) break;
    first += static_cast<uint32_t>(b->netTable().calls.size());
  }
  behaviour.netTable();  // numbers the call, on the first one of its class
  return first + call.index;
}

NetworkIdentity::Call NetworkIdentity::callAt(uint32_t slot) const {
  for (NetworkBehaviour* b : behaviours()) {
    const auto& calls = b->netTable().calls;
    if (slot < calls.size()) return {b, calls[slot]};
    slot -= static_cast<uint32_t>(calls.size());
  }
  return {};
}

void NetworkIdentity::Awake() {
  // Made here so that the scene's load reaches the network layer with this object in it.
  world().service<NetworkPeer>();
  forgetInBehaviours();
}

void NetworkIdentity::OnDestroy() {
  if (NetworkPeer* peer = world().findService<NetworkPeer>()) peer->identityDestroyed(*this);
}

void NetworkIdentity::forgetInBehaviours() {
  // Asks the object directly instead of behaviours(), so that list is not fixed while the object
  // is still waking.
  for (NetworkBehaviour* b : object().GetComponents<NetworkBehaviour>()) *b->identityKnown_ = false;
}

}  // namespace norvo
