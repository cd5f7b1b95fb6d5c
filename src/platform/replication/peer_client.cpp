// NetworkPeer as a client: what it asks of its server, and how it applies what the server sends.
#include "platform/replication/network_peer.h"

#include "platform/engine/template_library.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/replication_messages.h"

namespace norvo {

NetworkConnection* NetworkPeer::clientConnection() const {
  // The host's end is returned without looking at isConnected, while a remote link counts once it
  // is connected. During a connection attempt the result is therefore null, and Ready and
  // AddPlayer fail.
  if (localToServer_) return localToServer_.get();
  return toServer_ && toServer_->isConnected ? toServer_.get() : nullptr;
}

bool NetworkPeer::Ready() {
  NetworkConnection* conn = clientConnection();
  if (!conn) {
    world().log().Error("Ready needs a client connected to a server");
    return false;
  }
  // Asking twice is harmless: the second call succeeds without sending anything.
  if (conn->isReady) return true;
  // Set before the server can answer, because onClientData drops spawns and other world messages
  // while this is false.
  conn->isReady = true;
  BeginMessage(messageWriter_, msgtype::Ready);
  sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  return true;
}

bool NetworkPeer::AddPlayer(int controllerId) {
  NetworkConnection* conn = clientConnection();
  // A negative id is refused before the cast below, which would turn -1 into 4294967295. Returning
  // true means that the request was sent, not that a player exists.
  if (!conn || !conn->isReady || controllerId < 0) {
    world().log().Error("A player object is asked for by a ready client");
    return false;
  }
  PlayerMsg{msgtype::AddPlayer, static_cast<uint32_t>(controllerId)}.Write(messageWriter_);
  sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  return true;
}

// Unlike AddPlayer, this does not ask for a ready connection and fails without a log line. The
// local player list is left alone here; the server decides what happens to the object.
bool NetworkPeer::RemovePlayer(int controllerId) {
  NetworkConnection* conn = clientConnection();
  if (!conn || controllerId < 0) return false;
  PlayerMsg{msgtype::RemovePlayer, static_cast<uint32_t>(controllerId)}.Write(messageWriter_);
  sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  return true;
}

NetworkIdentity* NetworkPeer::Find(NetId id) const {
  auto it = spawned_.find(id);
  return it == spawned_.end() ? nullptr : it->second;
}

void NetworkPeer::pollClient() {
  TransportEvent ev;
  // Both pointers are tested on each round because an event handler may call StopClient, which
  // resets them in the middle of the loop.
  while (client_ && toServer_ && client_->Poll(ev)) {
    switch (ev.type) {
      case TransportEvent::Type::Connected:
        toServer_->isConnected = true;
        everConnected_ = true;
        events().OnClientConnect(*toServer_);
        break;
      case TransportEvent::Type::Disconnected:
        // Cleared before the event, so clientConnection() already gives null in the listener.
        // everConnected_ then tells a lost link from an attempt that never succeeded, which is
        // reported as a Timeout error.
        toServer_->isConnected = false;
        if (everConnected_) events().OnClientDisconnect(*toServer_);
        else events().OnClientError(*toServer_, static_cast<int>(NetworkError::Timeout));
        StopClient();
        break;
      case TransportEvent::Type::Data:
        receive(*toServer_, ev.data, ev.channel);
        break;
    }
  }
}

void NetworkPeer::onClientData(NetworkConnection& conn, MsgType type, NetReader& r) {
  switch (type) {
    case msgtype::SceneChange:
      // Taken even when the client is not ready, since a scene change is what normally leads to
      // Ready through OnClientSceneChanged.
      onSceneChange(conn, r);
      return;
    case msgtype::NotReady:
      if (!r.Finished()) return refuse(conn, "malformed NotReady", false);
      conn.isReady = false;
      events().OnClientNotReady(conn);
      return;
    case msgtype::Destroy:
      // The host's client shares its objects with the server, so it leaves destruction to the
      // server side.
      if (!conn.isLocal()) onDestroyMsg(r);
      return;
    case msgtype::Spawn:
    case msgtype::SyncVars:
    case msgtype::Rpc:
    case msgtype::TargetRpc:
    case msgtype::Authority:
    case msgtype::LocalPlayer:
      if (!conn.isReady) {
        ++conn.messagesDropped;
        world().log().Debug("A world message arrived while the client was not ready; dropped");
        return;
      }
      // Calls are tested first because they are the one kind in this group that the host's own
      // client runs; the others would set up or change objects it already shares with the server.
      if (type == msgtype::Rpc || type == msgtype::TargetRpc) onClientCall(conn, type, r);
      else if (conn.isLocal()) refuse(conn, "the host's own client takes no object messages", false);
      else if (type == msgtype::Spawn) onSpawn(conn, r);
      else if (type == msgtype::SyncVars) onSyncVars(r);
      else if (type == msgtype::Authority) onAuthority(r);
      else onLocalPlayer(conn, r);
      return;
    default:
      refuse(conn, "message type " + std::to_string(type) + " is not one a server sends", false);
  }
}

bool NetworkPeer::applyState(NetworkIdentity& identity, std::span<const uint8_t> state, bool initialState) {
  // Checked whole before anything is applied: a message is taken entirely or not at all.
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass reads from the start. The first checks every block and the second applies them, so
    // if the second of two blocks names an unknown behaviour, the first is not applied either. An
    // empty state succeeds and changes nothing.
    NetReader r(state);
    while (r.remaining() > 0) {
      uint32_t index;
      std::span<const uint8_t> block;
      if (!r.ReadPackedUInt32(index) || !r.ReadBlock(block)) return false;
      NetworkBehaviour* b = identity.behaviour(index);
      if (!b) return false;
      NetReader br(block);
      if (pass == 0) {
        // Finished makes leftover bytes an error, so a block must match the behaviour's state
        // exactly.
        if (!b->CheckState(br, initialState) || !br.Finished()) return false;
      } else {
        b->OnDeserialize(br, initialState);
      }
    }
    if (r.failed()) return false;
  }
  return true;
}

void NetworkPeer::onSpawn(NetworkConnection& conn, NetReader& r) {
  SpawnMsg m;
  if (!SpawnMsg::Read(r, m)) return refuse(conn, "malformed Spawn", false);
  NetworkIdentity* identity = Find(m.netId);
  const bool fresh = identity == nullptr;
  if (fresh && m.sceneObject) {
    auto it = sceneObjects_.find(m.sourceId);
    identity = it == sceneObjects_.end() ? nullptr : it->second.get();
    // A scene object that already has a network id was spawned under another one and cannot be
    // taken again.
    if (!identity || identity->netId())
      return refuse(conn, "Spawn of scene object " + std::to_string(m.sourceId) + ", which is not in the loaded scenes",
                    false);
  } else if (fresh) {
    const std::string* path = spawnablePath(m.sourceId);
    if (!path)
      return refuse(conn, "Spawn of template id " + std::to_string(m.sourceId) + ", which is not spawnable", false);
    SceneObject* templ = world().templates().Load(*path);
    if (!templ) return refuse(conn, "Spawn of template \"" + *path + "\", which cannot be loaded", false);
    SceneObject* copy = world().Instantiate(*templ, m.position, m.rotation);
    identity = copy->GetComponent<NetworkIdentity>();
    if (!identity) {
      world().Destroy(copy);
      return refuse(conn, "Spawn of template \"" + *path + "\", which has no NetworkIdentity", false);
    }
  }
  // State is applied before the network id is set and before any start hook, so OnStartClient sees
  // the server's values.
  if (!applyState(*identity, m.state, true)) {
    // A copy made for this message is removed again; a scene object or one already spawned stays.
    if (fresh && !m.sceneObject) world().Destroy(&identity->object());
    return refuse(conn, "malformed state in the Spawn of object " + std::to_string(m.netId), false);
  }
  identity->transform().SetPositionAndRotation(m.position, m.rotation);
  auto& s = *identity->state_;
  // A Spawn for a known object refreshes its state, pose and authority. The start hooks do not run
  // again, and the authority hooks run just when ownership has changed.
  if (!fresh) {
    if (s.hasAuthority != m.owner) {
      s.hasAuthority = m.owner;
      for (NetworkBehaviour* b : identity->behaviours()) m.owner ? b->OnStartAuthority() : b->OnStopAuthority();
    }
    return;
  }
  s.netId = m.netId;
  s.isClient = true;
  s.server = &conn;
  s.peer = this;
  s.hasAuthority = m.owner;
  spawned_[m.netId] = identity;
  // Activated after the id, the peer and the entry in spawned_ are set, so code that runs on
  // activation can already use them.
  if (m.sceneObject) identity->object().SetActive(true);
  s.startedClient = true;
  // Every behaviour gets OnStartClient before any gets OnStartAuthority, so an authority hook may
  // rely on its siblings having started.
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartClient();
  if (s.hasAuthority)
    for (NetworkBehaviour* b : identity->behaviours()) b->OnStartAuthority();
}

void NetworkPeer::onDestroyMsg(NetReader& r) {
  DestroyMsg m;
  // toServer_ can be used here because onClientData keeps the host's local connection away from
  // this method.
  if (!DestroyMsg::Read(r, m)) return refuse(*toServer_, "malformed Destroy", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) {
    // Not hostile: the copy may have gone by itself already (a timed destruction on both sides).
    world().log().Debug("Destroy of unknown object " + std::to_string(m.netId));
    return;
  }
  networkDestroy(*identity, true);
}

void NetworkPeer::onSyncVars(NetReader& r) {
  SyncVarsMsg m;
  if (!SyncVarsMsg::Read(r, m)) return refuse(*toServer_, "malformed SyncVars", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) return refuse(*toServer_, "SyncVars for unknown object " + std::to_string(m.netId), false);
  if (!applyState(*identity, m.payload, false))
    refuse(*toServer_, "malformed SyncVars for object " + std::to_string(m.netId), false);
}

void NetworkPeer::onAuthority(NetReader& r) {
  AuthorityMsg m;
  if (!AuthorityMsg::Read(r, m)) return refuse(*toServer_, "malformed Authority", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) return refuse(*toServer_, "Authority for unknown object " + std::to_string(m.netId), false);
  auto& s = *identity->state_;
  // A repeated value ends here, so the authority hooks run on a change and not on every message.
  if (s.hasAuthority == m.owner) return;
  s.hasAuthority = m.owner;
  // Losing authority also ends the local player role, and the player entry goes with it so that a
  // lookup by controller no longer finds the object. Gaining authority does not make a player;
  // that takes a LocalPlayer message.
  if (!m.owner) {
    s.isLocalPlayer = false;
    s.playerControllerId = -1;
    std::erase_if(toServer_->players_, [&](const PlayerController& p) { return p.identity.get() == identity; });
  }
  for (NetworkBehaviour* b : identity->behaviours()) m.owner ? b->OnStartAuthority() : b->OnStopAuthority();
}

void NetworkPeer::onLocalPlayer(NetworkConnection& conn, NetReader& r) {
  LocalPlayerMsg m;
  // Controller 31 is the highest accepted; 32 is refused as malformed.
  if (!LocalPlayerMsg::Read(r, m) || m.controller >= 32) return refuse(conn, "malformed LocalPlayer", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) return refuse(conn, "LocalPlayer for unknown object " + std::to_string(m.netId), false);
  auto& s = *identity->state_;
  if (s.isLocalPlayer) return;
  const int controller = static_cast<int>(m.controller);
  s.isLocalPlayer = true;
  s.hasAuthority = true;
  s.playerControllerId = controller;
  // Any earlier entry for this controller goes first, so each controller has at most one player: a
  // new object for controller 0 replaces the old entry instead of joining it.
  std::erase_if(conn.players_, [&](const PlayerController& p) { return p.controllerId == controller; });
  conn.players_.push_back({controller, Ref<NetworkIdentity>(identity)});
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartLocalPlayer();
}

void NetworkPeer::onClientCall(NetworkConnection& conn, MsgType type, NetReader& r) {
  CallMsg m;
  if (!CallMsg::Read(r, type, m)) return refuse(conn, "malformed call", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity || !identity->isClient())
    return refuse(conn, "call for unknown object " + std::to_string(m.netId), false);
  const NetCallKind kind = type == msgtype::Rpc ? NetCallKind::Rpc : NetCallKind::TargetRpc;
  const NetworkIdentity::Call call = identity->callAt(m.slot);
  if (!call.info || call.info->kind != kind)
    return refuse(conn,
                  std::string(NetCallKindWord(kind)) + " " + std::to_string(m.slot) + " is not known on object " +
                      std::to_string(m.netId),
                  false);
  NetReader args(m.args);
  if (!call.info->invoke(*call.behaviour, args, &conn)) refuse(conn, "malformed arguments of " + call.info->name, false);
}

}  // namespace norvo
