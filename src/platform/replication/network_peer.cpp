// NetworkPeer's set-up, starting and stopping, frame hooks, and what every message goes through.
#include "platform/replication/network_peer.h"

#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/net/enet_transport.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_relevance.h"

namespace norvo {

// ---- the layer's own handling of events ------------------------------------------------------

void NetworkEvents::OnServerDisconnect(NetworkConnection& conn) { conn.peer().DestroyPlayersForConnection(conn); }

void NetworkEvents::OnServerReady(NetworkConnection& conn) { conn.peer().SetClientReady(conn); }

// The request is only logged, so a game that wants player objects overrides this and calls
// AddPlayerForConnection itself.
void NetworkEvents::OnServerAddPlayer(NetworkConnection& conn, int controllerId) {
  conn.peer().world().log().Info("Connection " + std::to_string(conn.connectionId) + " asked for player " +
                                 std::to_string(controllerId) + "; no player object is made here");
}

void NetworkEvents::OnServerRemovePlayer(NetworkConnection& conn, int controllerId) {
  // A controller id without a player object gives null here, and the request then has no effect.
  if (NetworkIdentity* player = conn.player(controllerId)) conn.peer().Destroy(&player->object());
}

void NetworkEvents::OnClientSceneChanged(NetworkConnection& conn) {
  NetworkPeer& peer = conn.peer();
  // Ready comes first because AddPlayer refuses a connection whose isReady is still false, and
  // Ready sets that flag at once, without waiting for an answer.
  peer.Ready();
  if (!conn.player(0)) peer.AddPlayer(0);
}

namespace netref {
// Climbs from the object through its parents and stops at the first NetworkIdentity, so a child
// without one of its own is named by its nearest networked ancestor. The result is 0 for a null
// object or when there is no identity on the way up.
NetId IdOf(const SceneObject* object) {
  for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (auto* id = t->object().GetComponent<NetworkIdentity>()) return id->netId();
  return 0;
}

// Looks the id up in the current world's peer. For a child that IdOf named through an ancestor,
// this gives back the ancestor, not the child. Id 0, no current world, no peer and an unknown id
// all give null.
SceneObject* ObjectOf(NetId id) {
  World* world = World::Current();
  NetworkPeer* peer = world && id ? world->findService<NetworkPeer>() : nullptr;
  NetworkIdentity* identity = peer ? peer->Find(id) : nullptr;
  return identity ? &identity->object() : nullptr;
}
}  // namespace netref

// ---- setting up ------------------------------------------------------------------------------

NetworkPeer::NetworkPeer(World& world) : WorldService(world) {}

// Just closes the transports: no events are raised here and spawned_ is not walked, unlike in
// StopServer and StopClient.
NetworkPeer::~NetworkPeer() {
  if (server_) server_->Shutdown();
  if (client_) client_->Shutdown();
}

void NetworkPeer::SetTransportFactory(std::function<std::unique_ptr<Transport>()> factory) {
  factory_ = std::move(factory);
}

std::unique_ptr<Transport> NetworkPeer::makeTransport() { return factory_ ? factory_() : CreateEnetTransport(); }

uint32_t NetworkPeer::RegisterSpawnable(const std::string& templatePath) {
  SceneObject* root = world().templates().Load(templatePath);
  return root ? RegisterSpawnable(*root) : 0;
}

uint32_t NetworkPeer::RegisterSpawnable(SceneObject& templateRoot) {
  const std::string& path = templateRoot.templatePath();
  if (path.empty()) {
    world().log().Error("\"" + templateRoot.name + "\" is not a template and cannot be spawned");
    return 0;
  }
  const uint32_t id = TemplateIdOf(path);
  // emplace leaves an existing entry alone, so registering the same path again returns the same
  // id, while a different path with an equal id is refused and the first one keeps it.
  auto [it, fresh] = spawnables_.emplace(id, path);
  if (!fresh && it->second != path) {
    world().log().Error("Templates \"" + it->second + "\" and \"" + path + "\" have the same template id");
    return 0;
  }
  return id;
}

// The pointer leads into the map itself and stays good while more templates are registered, since
// std::map does not move its entries.
const std::string* NetworkPeer::spawnablePath(uint32_t templateId) const {
  auto it = spawnables_.find(templateId);
  return it == spawnables_.end() ? nullptr : &it->second;
}

TransportCounters NetworkPeer::counters() const {
  TransportCounters total;
  for (const Transport* t : {server_.get(), client_.get()}) {
    if (!t) continue;
    total += t->counters();
  }
  return total;
}

// ---- starting and stopping -------------------------------------------------------------------

bool NetworkPeer::StartServer(const TransportSettings& settings) { return start(Role::Server, settings); }

bool NetworkPeer::StartHost(const TransportSettings& settings) { return start(Role::Host, settings); }

bool NetworkPeer::StartClient(const TransportSettings& settings) { return start(Role::Client, settings); }

// The order here is what a game sees: the server starts and its scene objects spawn before any
// client starts, so the host's own client finds them already there, and it connects only once
// both of its halves are running.
bool NetworkPeer::start(Role role, const TransportSettings& settings) {
  if (serverActive_ || clientActive_) {
    world().log().Error("The network is already running");
    return false;
  }
  const bool serves = role != Role::Client;
  // A host makes a server transport and no client one: its two halves talk through localQueue_, so
  // client_ stays null there.
  const bool plays = role != Role::Server;  // a client runs in this world, the host's own included
  (serves ? server_ : client_) = makeTransport();
  if (serves && !server_->Listen(settings)) {
    world().log().Error(std::string(role == Role::Host ? "The host" : "The server") + " cannot listen on port " +
                        std::to_string(settings.port));
    // The active flags are not set yet, so dropping the transport is enough for a later start to
    // be accepted.
    server_.reset();
    return false;
  }
  // Set before any event is raised, so isServer() and isClient() already answer correctly inside
  // OnStartServer and the events after it.
  serverActive_ = serves;
  clientActive_ = plays;
  if (serves) networkScene_ = world().scenes().activeSceneName();
  if (role == Role::Host) {
    // Both ends of the host's link use id 0. They exist before the scene objects spawn, so
    // isHost() is already true by then, but they are not marked connected until the start events
    // have run.
    localToClient_ = std::make_unique<NetworkConnection>(*this, 0, 0, false, true);
    localToServer_ = std::make_unique<NetworkConnection>(*this, 0, 0, true, true);
  } else if (role == Role::Client) {
    everConnected_ = false;
    sceneChangeSeen_ = false;
    const ConnectionId id = client_->Connect(settings);
    // Made even when Connect returned 0, because OnClientError below needs a connection to report
    // on.
    toServer_ = std::make_unique<NetworkConnection>(*this, static_cast<int>(id), id, true, false);
    toServer_->address = settings.address;
  }
  if (serves) {
    events().OnStartServer();
    spawnSceneObjects();
  }
  if (role == Role::Host) events().OnStartHost();
  if (plays) events().OnStartClient();
  if (role == Role::Host) {
    localToClient_->isConnected = localToServer_->isConnected = true;
    events().OnServerConnect(*localToClient_);
    events().OnClientConnect(*localToServer_);
    sendNetworkScene(*localToClient_);
  } else if (role == Role::Client && toServer_->transportId() == 0) {
    // The attempt could not even start, so no Connected or Disconnected event will come.
    events().OnClientError(*toServer_, static_cast<int>(NetworkError::CannotConnect));
    // Undoes the flags and pointers set above, so another StartClient is possible. The listener
    // has then seen OnStartClient, OnClientError and OnStopClient, in that order.
    StopClient();
    return false;
  }
  return true;
}

// Puts the network state back to its defaults but keeps the scene and template ids, which say
// where the object came from and are still needed to spawn it in a later game.
void NetworkPeer::resetIdentity(NetworkIdentity& identity) {
  auto& s = *identity.state_;
  const uint32_t sceneId = s.sceneId;
  const uint32_t templateId = s.templateId;
  s = NetworkIdentity::State{};
  s.sceneId = sceneId;
  s.templateId = templateId;
}

void NetworkPeer::StopServer() {
  if (!serverActive_) return;
  for (auto& [id, conn] : serverConnections_) server_->Disconnect(id);
  // The disconnects are flushed before Shutdown closes the transport. OnStopServer then runs while
  // the objects and connections are still there for the listener to look at.
  server_->Flush();
  events().OnStopServer();
  // Copies made for this game go; objects of the loaded scenes stay, as they were loaded.
  for (auto& [netId, identity] : std::map<NetId, NetworkIdentity*>(spawned_)) {
    const bool sceneObject = identity->sceneId() != 0;
    resetIdentity(*identity);
    if (!sceneObject) world().Destroy(&identity->object());
  }
  spawned_.clear();
  server_->Shutdown();
  server_.reset();
  serverConnections_.clear();
  localToClient_.reset();
  localToServer_.reset();
  localQueue_.clear();
  serverActive_ = false;
  clientActive_ = false;
  networkScene_.clear();
  changingScene_ = false;
}

void NetworkPeer::StopClient() {
  if (!clientActive_) return;
  // On a host the server goes on running: objects stay spawned and merely lose isClient. Resetting
  // localToServer_ makes isHost() false, and deliverLocal skips messages still queued for this
  // client.
  if (isHost()) {
    clientActive_ = false;
    localToServer_.reset();
    for (auto& [netId, identity] : spawned_) identity->state_->isClient = false;
    events().OnStopClient();
    return;
  }
  if (client_) {
    // Transport id 0 means that Connect failed, so there is no link to close.
    if (toServer_ && toServer_->transportId()) client_->Disconnect(toServer_->transportId());
    client_->Flush();
    client_->Shutdown();
  }
  clientActive_ = false;
  // Walks a copy, so spawned_ may change while objects are torn down. OnNetworkDestroy comes
  // before the reset so that behaviours can still read their network state.
  for (auto& [netId, identity] : std::map<NetId, NetworkIdentity*>(spawned_)) {
    for (NetworkBehaviour* b : identity->behaviours()) b->OnNetworkDestroy();
    const bool sceneObject = identity->sceneId() != 0;
    resetIdentity(*identity);
    // Objects of the scene are switched off rather than destroyed; onSpawn switches such an object
    // on when a server spawns it.
    if (sceneObject) identity->object().SetActive(false);
    else world().Destroy(&identity->object());
  }
  spawned_.clear();
  client_.reset();
  toServer_.reset();
  pendingScene_.clear();
  everConnected_ = false;
  events().OnStopClient();
}

void NetworkPeer::StopHost() {
  // Read first, because StopClient resets localToServer_, on which isHost() depends. The client
  // stops before the server since StopServer clears clientActive_, after which StopClient would
  // return without raising OnStopClient.
  const bool host = isHost();
  StopClient();
  StopServer();
  if (host) events().OnStopHost();
}

void NetworkPeer::disconnect(NetworkConnection& conn) {
  if (conn.isLocal()) {
    world().log().Warning("The host's own client cannot be disconnected; stop the host instead");
    return;
  }
  if (conn.toServer()) {
    // A client has a single link, so closing it stops the whole client, objects included.
    StopClient();
    return;
  }
  if (server_) server_->Disconnect(conn.transportId());
}

// ---- frames ----------------------------------------------------------------------------------

void NetworkPeer::beginFrame() {
  pollServer();
  if (server_) dropConnectionsNeverReady();
  pollClient();
  deliverLocal();
}

void NetworkPeer::lateFrame() {
  if (!serverActive_) return;
  const double now = world().time.realtimeSinceStartup;
  if (now - lastSyncSend_ + 1e-6 < sendInterval) return;
  lastSyncSend_ = now;
  // What each connection hears is worked out as often as state is sent.
  if (NetworkRelevance* relevance = world().findService<NetworkRelevance>()) {
    std::vector<NetworkIdentity*> objects;
    if (relevance->active())
      for (auto& [netId, identity] : spawned_)
        if (!identity->serverOnly) objects.push_back(identity);
    relevance->Refresh(connections(), objects);
  }
  sendDirtyState();
}

void NetworkPeer::endFrame() {
  if (server_) server_->Flush();
  if (client_) client_->Flush();
}

void NetworkPeer::deliverLocal() {
  // Messages sent while these are handled wait for the next frame, as a socket's would.
  std::vector<LocalMessage> queue;
  queue.swap(localQueue_);
  for (LocalMessage& m : queue) {
    // A message to the server is received on localToClient_, the server's view of its sender, and
    // the other way round. Both pointers are tested for each message because a handler may stop
    // the client or the host midway.
    if (m.toServer && localToClient_) receive(*localToClient_, m.bytes, m.channel);
    else if (!m.toServer && localToServer_) receive(*localToServer_, m.bytes, m.channel);
  }
}

// ---- messages --------------------------------------------------------------------------------

void NetworkPeer::sendEnvelope(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel) {
  conn.bytesSent += bytes.size();
  if (conn.isLocal()) {
    // The bytes are copied because callers pass the shared messageWriter_, which is written again
    // before the queue is delivered.
    localQueue_.push_back({conn.toServer(), channel, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return;
  }
  Transport* t = conn.toServer() ? client_.get() : server_.get();
  if (t && !t->Send(conn.transportId(), channel, bytes))
    world().log().Warning("A message of " + std::to_string(bytes.size()) + " bytes could not be sent to connection " +
                          std::to_string(conn.connectionId));
}

void NetworkPeer::receive(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel) {
  conn.bytesReceived += bytes.size();
  NetReader r(bytes);
  MsgType type;
  // A client sending garbage loses its connection; garbage from the server is only dropped.
  if (!ReadMessageType(r, type)) return refuse(conn, "malformed message type", !conn.toServer());
  // The game's own types are handled alike on both sides, by the handlers the game set.
  if (type >= msgtype::FirstCustom) {
    // This comes before any look at isReady, so the game's messages also pass on a connection that
    // is not ready. A missing handler counts as a drop but does not disconnect the sender.
    if (!dispatchCustom(conn, type, r, channel)) ++conn.messagesDropped;
    return;
  }
  if (conn.toServer()) onClientData(conn, type, r);
  else onServerData(conn, type, r);
}

void NetworkPeer::refuse(NetworkConnection& conn, const std::string& why, bool disconnectSender) {
  ++conn.messagesDropped;
  world().log().Warning("Dropped a message from connection " + std::to_string(conn.connectionId) + ": " + why);
  // Disconnecting applies to remote clients on the server; for the host's own link or a link to a
  // server the flag has no effect.
  if (disconnectSender && !conn.isLocal() && !conn.toServer()) {
    conn.isConnected = false;  // nothing more is taken from it
    disconnect(conn);
  }
}

bool NetworkPeer::dispatchCustom(NetworkConnection& conn, MsgType type, NetReader& r, uint8_t channel) {
  const NetworkConnection::Handler* h = conn.handler(type);
  if (!h) {
    world().log().Warning("No handler for message type " + std::to_string(type) + " on connection " +
                          std::to_string(conn.connectionId));
    return false;
  }
  NetworkConnection::Handler handler = *h;  // the handler may replace itself
  // The message refers to the connection and to the reader, which stands just after the type, so a
  // handler must not keep it beyond the call.
  NetworkMessage msg{type, conn, r, channel};
  handler(msg);
  return true;
}

}  // namespace norvo
