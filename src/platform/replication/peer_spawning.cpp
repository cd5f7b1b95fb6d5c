// NetworkPeer's objects on the network: spawning, destroying, ownership, player objects, calls.
#include "platform/replication/network_peer.h"

#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_relevance.h"
#include "platform/replication/replication_messages.h"

namespace norvo {

// Writes pairs of component index and length-prefixed block. With components 0 and 2 dirty out of
// three, an update holds 0, block, 2, block, and the indices tell the reader which component was
// left out. An initial state visits every component, dirty or not.
void NetworkPeer::writeState(NetworkIdentity& identity, bool initialState, NetWriter& out) {
  const auto& list = identity.behaviours();
  for (size_t i = 0; i < list.size(); ++i) {
    NetworkBehaviour* b = list[i];
    if (!initialState && b->syncVarDirtyBits() == 0) continue;
    // Each component is serialized into a buffer of its own first, so one that fails is left out
    // without spoiling what is already in out.
    blockWriter_.Clear();
    b->OnSerialize(blockWriter_, initialState);
    if (blockWriter_.failed()) {
      world().log().Error("The state of " + b->type().name() + " on \"" + identity.object().name +
                          "\" cannot be written");
      continue;
    }
    // Empty blocks are dropped from an initial state only. In an update a dirty component is
    // written even if it serialized nothing.
    if (initialState && blockWriter_.size() == 0) continue;
    out.WritePackedUInt32(static_cast<uint32_t>(i));
    out.WriteBlock(blockWriter_.data());
  }
}

void NetworkPeer::sendSpawn(NetworkIdentity& identity, NetworkConnection& conn) {
  stateWriter_.Clear();
  writeState(identity, true, stateWriter_);
  const auto& s = *identity.state_;
  SpawnMsg m;
  m.netId = s.netId;
  m.sceneObject = s.sceneId != 0;
  // A scene object is named by its scene id, since the client has it from loading the scene.
  // Others are named by the template to create them from.
  m.sourceId = s.sceneId ? s.sceneId : s.templateId;
  // Depends on the receiver, so the message is built anew for each connection.
  m.owner = s.owner == &conn;
  m.position = identity.transform().position();
  m.rotation = identity.transform().rotation();
  m.state = stateWriter_.data();
  m.Write(messageWriter_);
  if (messageWriter_.failed() || stateWriter_.failed()) {
    world().log().Error("The spawn message of \"" + identity.object().name + "\" cannot be written");
    return;
  }
  sendEnvelope(conn, messageWriter_.data(), kReliableChannel);
  // Remembers who was sent the object, because networkDestroy tells just these connections. A
  // message that could not be written leaves no mark.
  conn.visible_.insert(s.netId);
}

void NetworkPeer::startOnServer(NetworkIdentity& identity) {
  identity.state_->startedServer = true;
  for (NetworkBehaviour* b : identity.behaviours()) b->OnStartServer();
}

// The host's client gets no spawn message, so its client-side state is set directly on the shared
// object. The flags are set before the callbacks, and authority is announced after every component
// has had OnStartClient.
void NetworkPeer::startOnHostClient(NetworkIdentity& identity) {
  auto& s = *identity.state_;
  s.isClient = true;
  s.server = localToServer_.get();
  s.startedClient = true;
  for (NetworkBehaviour* b : identity.behaviours()) b->OnStartClient();
  if (s.owner && s.owner->isLocal())
    for (NetworkBehaviour* b : identity.behaviours()) b->OnStartAuthority();
}

// Checks everything that can fail before it changes the network state, so a false return means
// that no net id was given and no callback ran.
bool NetworkPeer::Spawn(SceneObject* object, NetworkConnection* owner) {
  if (!object) return false;
  if (!serverActive_) {
    world().log().Error("\"" + object->name + "\" cannot be spawned: no server is running");
    return false;
  }
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    world().log().Error("\"" + object->name + "\" cannot be spawned: it has no NetworkIdentity");
    return false;
  }
  if (object->transform().parent()) {
    world().log().Error("\"" + object->name + "\" cannot be spawned: a networked object is a root object");
    return false;
  }
  auto& s = *identity->state_;
  // Spawning again succeeds and can at most hand the object to another owner. A null owner leaves
  // the present one in place.
  if (s.netId) {
    if (owner && owner != s.owner) setOwner(*identity, owner);
    return true;
  }
  if (!s.sceneId) {
    s.templateId = TemplateIdOf(object->templatePath());
    // Clients must be able to create the object from its template. A server-only object is not
    // sent to them, so it needs no registration.
    if (!identity->serverOnly && (object->templatePath().empty() || !spawnables_.count(s.templateId))) {
      world().log().Error("\"" + object->name + "\" cannot be spawned: its template \"" + object->templatePath() +
                          "\" is not registered as spawnable");
      return false;
    }
  }
  s.netId = nextNetId_++;
  s.isServer = true;
  s.peer = this;
  s.owner = owner;
  // The server has authority over objects without an owner and, on a host, over those of its own
  // client. An object owned by a remote client gives false.
  s.hasAuthority = !owner || owner->isLocal();
  // Registered before the callbacks, so OnStartServer can already find the object by its net id.
  spawned_[s.netId] = identity;
  startOnServer(*identity);
  // OnStartServer may have destroyed the object. It did spawn, hence true, but clients must not
  // hear of it any more.
  if (identity->destroyed() || s.destroyed) return true;
  if (isHost() && !identity->serverOnly) startOnHostClient(*identity);
  if (!identity->serverOnly)
    for (auto& [id, conn] : serverConnections_)
      if (conn->isReady) sendSpawn(*identity, *conn);
  // The spawn messages carried the full state, so values set before or during OnStartServer need
  // not go out again as an update.
  for (NetworkBehaviour* b : identity->behaviours()) b->ClearAllDirtyBits();
  return true;
}

// Moves ownership, tells the remote clients concerned and raises the authority callbacks on a
// host. A null owner gives the object back to the server.
void NetworkPeer::setOwner(NetworkIdentity& identity, NetworkConnection* owner) {
  auto& s = *identity.state_;
  NetworkConnection* old = s.owner;
  if (old == owner) return;
  s.owner = owner;
  auto tell = [&](NetworkConnection* conn, bool owns) {
    // A client that is not ready learns its ownership from the owner field of the spawn message it
    // gets later.
    if (!conn || conn->isLocal() || !conn->isReady || identity.serverOnly) return;
    AuthorityMsg{s.netId, owns}.Write(messageWriter_);
    sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  };
  tell(old, false);
  tell(owner, true);
  const bool hostOwned = owner && owner->isLocal();
  const bool hadAuthority = s.hasAuthority;
  s.hasAuthority = !owner || hostOwned;
  if (old && old->isLocal() && s.isLocalPlayer) s.isLocalPlayer = false;
  if (isHost() && s.isClient) {
    // The callbacks follow the host's client, not the flag alone. When it gives an object back to
    // the server, owner becomes null and hasAuthority stays true, yet OnStopAuthority is raised.
    // Passing it to a remote client raises it as well.
    if (hostOwned && !(old && old->isLocal()))
      for (NetworkBehaviour* b : identity.behaviours()) b->OnStartAuthority();
    else if (old && old->isLocal() && !hostOwned && hadAuthority)
      for (NetworkBehaviour* b : identity.behaviours()) b->OnStopAuthority();
  }
}

void NetworkPeer::sendLocalPlayer(NetworkConnection& conn, NetworkIdentity& identity, int controllerId) {
  LocalPlayerMsg{identity.netId(), static_cast<uint32_t>(controllerId)}.Write(messageWriter_);
  sendEnvelope(conn, messageWriter_.data(), kReliableChannel);
}

// A remote client that is not ready gets nothing here, as SetClientReady sends LocalPlayer for the
// recorded players.
void NetworkPeer::finishPlayer(NetworkConnection& conn, NetworkIdentity& identity, int controllerId) {
  if (conn.isLocal()) {
    auto& s = *identity.state_;
    s.isLocalPlayer = true;
    s.hasAuthority = true;
    // The client side of the host keeps its own list of players. No message fills it, so the entry
    // is added here.
    if (localToServer_) localToServer_->players_.push_back({controllerId, Ref<NetworkIdentity>(&identity)});
    for (NetworkBehaviour* b : identity.behaviours()) b->OnStartLocalPlayer();
  } else if (conn.isReady) {
    sendLocalPlayer(conn, identity, controllerId);
  }
}

bool NetworkPeer::AddPlayerForConnection(NetworkConnection& conn, SceneObject* player, int controllerId) {
  NetworkIdentity* identity = player ? player->GetComponent<NetworkIdentity>() : nullptr;
  if (!identity) {
    world().log().Error("A player object needs a NetworkIdentity");
    return false;
  }
  // Valid controllers are 0 to 31. The tighter limit of maxPlayersPerConnection applies to
  // requests from clients, in onServerData.
  if (controllerId < 0 || controllerId >= 32) {
    world().log().Error("Player controller " + std::to_string(controllerId) + " is out of range");
    return false;
  }
  if (conn.player(controllerId)) {
    world().log().Error("Connection " + std::to_string(conn.connectionId) + " already has a player object for controller " +
                        std::to_string(controllerId));
    return false;
  }
  // No live player was found above, so an entry still under this controller has lost its object
  // and must not remain beside the new one.
  std::erase_if(conn.players_, [&](const PlayerController& p) { return p.controllerId == controllerId; });
  identity->state_->playerControllerId = controllerId;
  // Recorded before Spawn, so the callbacks it runs already see the player. On failure the entry
  // is still the last one, because Spawn returns false before any callback, and pop_back takes
  // back the right one.
  conn.players_.push_back({controllerId, Ref<NetworkIdentity>(identity)});
  if (!Spawn(player, &conn)) {
    conn.players_.pop_back();
    identity->state_->playerControllerId = -1;
    return false;
  }
  finishPlayer(conn, *identity, controllerId);
  return true;
}

// The old object loses its player role but stays spawned, owned by the server. Naming the present
// player again succeeds without any change.
bool NetworkPeer::ReplacePlayerForConnection(NetworkConnection& conn, SceneObject* player, int controllerId) {
  NetworkIdentity* old = conn.player(controllerId);
  NetworkIdentity* fresh = player ? player->GetComponent<NetworkIdentity>() : nullptr;
  if (old && old != fresh) {
    // The controller must be free first, since AddPlayerForConnection refuses one that still has a
    // player.
    std::erase_if(conn.players_, [&](const PlayerController& p) { return p.controllerId == controllerId; });
    if (localToServer_ && conn.isLocal())
      std::erase_if(localToServer_->players_, [&](const PlayerController& p) { return p.identity.get() == old; });
    setOwner(*old, nullptr);
    old->state_->isLocalPlayer = false;
    old->state_->playerControllerId = -1;
  } else if (old == fresh && fresh) {
    return true;
  }
  return AddPlayerForConnection(conn, player, controllerId);
}

void NetworkPeer::DestroyPlayersForConnection(NetworkConnection& conn) {
  // Collected first, because networkDestroy erases from spawned_. This takes every object the
  // connection owns, not just its players.
  std::vector<NetworkIdentity*> owned;
  for (auto& [netId, identity] : spawned_)
    if (identity->connectionToClient() == &conn) owned.push_back(identity);
  for (NetworkIdentity* identity : owned) networkDestroy(*identity, true);
  conn.players_.clear();
}

// Runs once for each spawned object, whichever way it goes: through Destroy, or through
// identityDestroyed when the object is already being destroyed, which is why that one passes
// false. An object that was not spawned skips the network part.
void NetworkPeer::networkDestroy(NetworkIdentity& identity, bool destroyObject) {
  auto& s = *identity.state_;
  if (s.netId && !s.destroyed) {
    // Set before the callbacks and before the object is destroyed, so a nested call for the same
    // identity does not repeat the messages and callbacks.
    s.destroyed = true;
    if (s.isServer && !identity.serverOnly) {
      // Also to clients that are loading a scene: a copy they keep across the load must go too.
      DestroyMsg{s.netId}.Write(messageWriter_);
      for (auto& [id, conn] : serverConnections_)
        if (conn->visible_.erase(s.netId)) sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
    }
    // The callbacks run while the object is still in spawned_ and has its owner.
    for (NetworkBehaviour* b : identity.behaviours()) b->OnNetworkDestroy();
    spawned_.erase(s.netId);
    // Both ends may list the object as a player: the server's connection to the owner and, on a
    // host, the client's connection to the server.
    auto forget = [&](NetworkConnection* conn) {
      if (conn) std::erase_if(conn->players_, [&](const PlayerController& p) { return p.identity.get() == &identity; });
    };
    forget(s.owner);
    forget(s.server);
  }
  if (destroyObject) world().Destroy(&identity.object());
}

void NetworkPeer::Destroy(SceneObject* object) {
  if (!object) return;
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  // Objects without a net id are local matters, so a client may destroy those.
  if (identity && identity->netId() && !serverActive_) {
    world().log().Error("\"" + object->name + "\" is destroyed on the network by its server only");
    return;
  }
  if (identity) networkDestroy(*identity, true);
  else world().Destroy(object);
}

void NetworkPeer::identityDestroyed(NetworkIdentity& identity) { networkDestroy(identity, false); }

void NetworkPeer::sendCall(NetworkBehaviour& b, const NetCallInfo& info, NetworkConnection* target) {
  NetworkIdentity* identity = b.identity();
  if (!identity || !identity->netId()) {
    world().log().Error(info.name + " needs a spawned object");
    return;
  }
  if (argsWriter_.failed()) {
    world().log().Error("The arguments of " + info.name + " cannot be written");
    return;
  }
  CallMsg m;
  m.type = info.kind == NetCallKind::Cmd ? msgtype::Command
           : info.kind == NetCallKind::Rpc ? msgtype::Rpc
                                           : msgtype::TargetRpc;
  m.netId = identity->netId();
  m.slot = identity->callSlot(b, info);
  m.args = argsWriter_.data();
  m.Write(messageWriter_);
  if (messageWriter_.failed()) {
    world().log().Error(info.name + " is too large to send");
    return;
  }
  switch (info.kind) {
    case NetCallKind::Cmd:
      if (NetworkConnection* conn = clientConnection()) sendEnvelope(*conn, messageWriter_.data(), info.channel);
      break;
    case NetCallKind::Rpc:
      if (identity->serverOnly) {
        // Nobody else has it.
      } else if (NetworkRelevance* relevance = world().findService<NetworkRelevance>();
                 relevance && info.channel == kUnreliableChannel && relevance->Limits(identity->netId())) {
        // A frequent update: to those that hear the object now, and to all once in a while.
        const NetId id = identity->netId();
        const bool everyone = relevance->FarRound(id, world().time.realtimeSinceStartup);
        if (localToClient_ && localToClient_->isReady) sendEnvelope(*localToClient_, messageWriter_.data(), info.channel);
        for (auto& [transportId, conn] : serverConnections_)
          if (conn->isReady && (everyone || relevance->HearsAtFullRate(*conn, id)))
            sendEnvelope(*conn, messageWriter_.data(), info.channel);
      } else {
        SendToReady(messageWriter_.data(), info.channel);
      }
      // A server with no client of its own runs the call itself, as a host's client does: the
      // game's server-side work that an RPC carries (a shot's cast, a relayed position) must
      // happen on a dedicated server too.
      if (isServer() && !isHost()) {
        const std::vector<uint8_t> args(argsWriter_.data().begin(), argsWriter_.data().end());
        NetReader reader(args);
        info.invoke(b, reader, nullptr);
      }
      break;
    case NetCallKind::TargetRpc:
      if (!target || target->toServer()) {
        world().log().Error(info.name + " needs the connection of a client");
        return;
      }
      sendEnvelope(*target, messageWriter_.data(), info.channel);
      break;
  }
}

}  // namespace norvo
