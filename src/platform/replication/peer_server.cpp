// NetworkPeer as a server: its connections, what it takes from clients, readiness, dirty state.
#include "platform/replication/network_peer.h"

#include <algorithm>
#include <sstream>

#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_relevance.h"

namespace norvo {

// Returns a snapshot with the host's own client first. The pointers are borrowed and die with
// their connection.
std::vector<NetworkConnection*> NetworkPeer::connections() const {
  std::vector<NetworkConnection*> out;
  if (localToClient_) out.push_back(localToClient_.get());
  for (const auto& [id, conn] : serverConnections_) out.push_back(conn.get());
  return out;
}

// Id 0 means the host's own client and gives null when there is none. Other ids are transport ids,
// looked up in the map.
NetworkConnection* NetworkPeer::connection(int connectionId) const {
  if (connectionId == 0) return localToClient_.get();
  auto it = serverConnections_.find(static_cast<ConnectionId>(connectionId));
  return it == serverConnections_.end() ? nullptr : it->second.get();
}

NetworkConnection& NetworkPeer::addServerConnection(ConnectionId transportId, bool local) {
  auto conn = std::make_unique<NetworkConnection>(*this, static_cast<int>(transportId), transportId, false, local);
  NetworkConnection& ref = *conn;
  serverConnections_[transportId] = std::move(conn);
  return ref;
}

void NetworkPeer::removeServerConnection(NetworkConnection& conn) {
  conn.isConnected = false;
  conn.isReady = false;
  events().OnServerDisconnect(conn);
  for (auto& [netId, identity] : spawned_)
    if (identity->state_->owner == &conn) {
      identity->state_->owner = nullptr;
      identity->state_->hasAuthority = true;
    }
  if (NetworkRelevance* relevance = world().findService<NetworkRelevance>()) relevance->Forget(conn);
  serverConnections_.erase(conn.transportId());
}

void NetworkPeer::pollServer() {
  TransportEvent ev;
  // The pointer is tested again on each pass because the callbacks raised in this loop run game
  // code, which may stop the server.
  while (server_ && server_->Poll(ev)) {
    switch (ev.type) {
      case TransportEvent::Type::Connected: {
        NetworkConnection& conn = addServerConnection(ev.connection, false);
        conn.isConnected = true;
        // Starts the clock that dropConnectionsNeverReady checks: with a readyTimeout of 10, a
        // client that connects at 100 s is dropped from 110 s on unless its Ready has arrived.
        conn.readyDue_ = world().time.realtimeSinceStartup + readyTimeout;
        events().OnServerConnect(conn);
        // The flag is tested again because OnServerConnect may have turned the client away.
        if (!networkScene_.empty() && conn.isConnected) sendNetworkScene(conn);
        break;
      }
      case TransportEvent::Type::Disconnected:
        if (auto it = serverConnections_.find(ev.connection); it != serverConnections_.end())
          removeServerConnection(*it->second);
        break;
      case TransportEvent::Type::Data:
        // Data still queued from a connection that was already marked as dropped is ignored.
        if (auto it = serverConnections_.find(ev.connection); it != serverConnections_.end() && it->second->isConnected)
          receive(*it->second, ev.data, ev.channel);
        break;
    }
  }
}

void NetworkPeer::dropConnectionsNeverReady() {
  const double now = world().time.realtimeSinceStartup;
  for (auto& [id, conn] : serverConnections_) {
    if (!conn->isConnected || conn->readyDue_ == 0) continue;
    const bool silent = conn->bytesReceived == 0 && now >= conn->readyDue_ - readyTimeout + silentReadyTimeout;
    if (now < conn->readyDue_ && !silent) continue;
    std::ostringstream why;
    if (silent)
      why << "Connection " << conn->connectionId << " sent nothing within " << silentReadyTimeout
          << " s of connecting; dropped";
    else
      why << "Connection " << conn->connectionId << " sent no Ready within " << readyTimeout
          << " s of connecting; dropped";
    world().log().Warning(why.str());
    conn->isConnected = false;
    server_->Disconnect(id);  // its Disconnected event removes it at the next poll
  }
}

// The last argument of refuse is true here for messages that cannot be parsed or have a type
// clients may not send, and false for well-formed requests that cannot be met, such as a Command
// for an object that is already gone.
void NetworkPeer::onServerData(NetworkConnection& conn, MsgType type, NetReader& r) {
  switch (type) {
    case msgtype::Command:
      onCommand(conn, r);
      return;
    case msgtype::Ready:
      if (!r.Finished()) return refuse(conn, "malformed Ready", true);
      // Stops the timeout but does not mark the connection ready. That is left to SetClientReady,
      // which also sends the objects.
      conn.readyDue_ = 0;
      events().OnServerReady(conn);
      return;
    case msgtype::AddPlayer:
    case msgtype::RemovePlayer: {
      PlayerMsg m;
      if (!PlayerMsg::Read(r, type, m)) return refuse(conn, "malformed player message", true);
      // Controller 0 is accepted even if the maximum is set to 0 or less. With a maximum of 2,
      // controllers 0 and 1 pass and 2 is refused.
      if (m.controller >= static_cast<uint32_t>(std::max(1, maxPlayersPerConnection)))
        return refuse(conn, "player controller " + std::to_string(m.controller) + " is out of range", false);
      const int controller = static_cast<int>(m.controller);
      if (type == msgtype::AddPlayer) {
        if (conn.player(controller)) return refuse(conn, "it already has a player object for that controller", false);
        events().OnServerAddPlayer(conn, controller);
      } else {
        events().OnServerRemovePlayer(conn, controller);
      }
      return;
    }
    default:
      refuse(conn, "message type " + std::to_string(type) + " is not accepted from a client", true);
  }
}

void NetworkPeer::onCommand(NetworkConnection& conn, NetReader& r) {
  CallMsg m;
  if (!CallMsg::Read(r, msgtype::Command, m)) return refuse(conn, "malformed Command", true);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) return refuse(conn, "Command for unknown object " + std::to_string(m.netId), false);
  if (identity->connectionToClient() != &conn)
    return refuse(conn, "Command for object " + std::to_string(m.netId) + ", which it does not own", false);
  const NetworkIdentity::Call call = identity->callAt(m.slot);
  if (!call.info || call.info->kind != NetCallKind::Cmd)
    return refuse(conn, "Command " + std::to_string(m.slot) + " is not a command of object " + std::to_string(m.netId),
                  false);
  NetReader args(m.args);
  if (!call.info->invoke(*call.behaviour, args, &conn))
    return refuse(conn, "malformed arguments of " + call.info->name, true);
}

// Brings a client up to date with full spawn messages, then names its player objects. That order
// matters, because LocalPlayer refers to an object by net id and the client must have it by then.
// Repeated calls do nothing, so objects are not sent twice.
void NetworkPeer::SetClientReady(NetworkConnection& conn) {
  if (conn.isReady) return;
  conn.isReady = true;
  if (conn.isLocal()) return;  // the host's client shares the server's objects
  for (auto& [netId, identity] : spawned_)
    if (!identity->serverOnly) sendSpawn(*identity, conn);
  for (const PlayerController& p : conn.players_)
    if (NetworkIdentity* identity = p.identity.get()) sendLocalPlayer(conn, *identity, p.controllerId);
}

void NetworkPeer::SetClientNotReady(NetworkConnection& conn) {
  if (!conn.isReady) return;
  conn.isReady = false;
  if (conn.isLocal()) return;
  BeginMessage(messageWriter_, msgtype::NotReady);
  sendEnvelope(conn, messageWriter_.data(), kReliableChannel);
}

// Includes the host's own client when it is ready, unlike the loops over serverConnections_.
void NetworkPeer::SendToReady(std::span<const uint8_t> envelope, uint8_t channel) {
  for (NetworkConnection* conn : connections())
    if (conn->isReady) sendEnvelope(*conn, envelope, channel);
}

void NetworkPeer::SendToAll(std::span<const uint8_t> envelope, uint8_t channel) {
  for (NetworkConnection* conn : connections())
    if (conn->isConnected) sendEnvelope(*conn, envelope, channel);
}

// Serializes the changed components once and sends the same bytes to each ready remote client. The
// host's client needs no message, as it shares the server's objects.
void NetworkPeer::sendObjectState(NetworkIdentity& identity) {
  bool dirty = false;
  for (NetworkBehaviour* b : identity.behaviours()) dirty |= b->syncVarDirtyBits() != 0;
  if (!dirty) return;
  bool anyone = false;
  for (auto& [id, conn] : serverConnections_) anyone |= conn->isReady;
  if (anyone && !identity.serverOnly) {
    stateWriter_.Clear();
    writeState(identity, false, stateWriter_);
    SyncVarsMsg{identity.netId(), stateWriter_.data()}.Write(messageWriter_);
    if (!messageWriter_.failed() && !stateWriter_.failed())
      for (auto& [id, conn] : serverConnections_)
        if (conn->isReady) sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  }
  // Cleared even if nobody was ready to listen: a client that readies later gets the full state in
  // its spawn message.
  for (NetworkBehaviour* b : identity.behaviours()) b->ClearAllDirtyBits();
}

void NetworkPeer::sendDirtyState() {
  for (auto& [netId, identity] : spawned_) sendObjectState(*identity);
}

}  // namespace norvo
