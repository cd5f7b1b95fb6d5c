/*
 * Keeps a connection's handlers and finds its players, and hands outgoing bytes to the peer. Send
 * builds the envelope and passes it to SendBytes, which checks the connection and the channel.
 */
#include "platform/replication/network_connection.h"

#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NetworkIdentity* NetworkConnection::player(int controllerId) const {
  for (const PlayerController& p : players_)
    if (p.controllerId == controllerId) return p.identity.get();
  return nullptr;
}

// An empty handler is refused and leaves the earlier one in place; removal goes through
// UnregisterHandler.
bool NetworkConnection::RegisterHandler(MsgType type, Handler handler) {
  if (type < msgtype::FirstCustom || !handler) return false;
  handlers_[type] = std::move(handler);
  return true;
}

void NetworkConnection::UnregisterHandler(MsgType type) { handlers_.erase(type); }

const NetworkConnection::Handler* NetworkConnection::handler(MsgType type) const {
  auto it = handlers_.find(type);
  return it == handlers_.end() ? nullptr : &it->second;
}

bool NetworkConnection::Send(MsgType type, const std::function<void(NetWriter&)>& body, uint8_t channel) {
  if (type < msgtype::FirstCustom) return false;
  NetWriter w;
  BeginMessage(w, type);
  if (body) body(w);
  // A body that failed to write is dropped whole, so no partial message leaves.
  if (w.failed()) return false;
  return SendBytes(w.data(), channel);
}

// True means the peer was given the envelope, not that it arrived.
bool NetworkConnection::SendBytes(std::span<const uint8_t> envelope, uint8_t channel) {
  if (!isConnected || channel >= kChannelCount) return false;
  peer_.sendEnvelope(*this, envelope, channel);
  return true;
}

void NetworkConnection::Disconnect() { peer_.disconnect(*this); }

}  // namespace norvo
