#include "platform/replication/network_peer.h"

#include <algorithm>

#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/net/enet_transport.h"
#include "platform/net/net_call_hash.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/replication_messages.h"

namespace norvo {

// ---- the layer's own handling of events ------------------------------------------------------

void NetworkEvents::OnServerDisconnect(NetworkConnection& conn) { conn.peer().DestroyPlayersForConnection(conn); }

void NetworkEvents::OnServerReady(NetworkConnection& conn) { conn.peer().SetClientReady(conn); }

void NetworkEvents::OnServerAddPlayer(NetworkConnection& conn, int controllerId) {
  conn.peer().world().log().Info("Connection " + std::to_string(conn.connectionId) + " asked for player " +
                                 std::to_string(controllerId) + "; no player object is made here");
}

void NetworkEvents::OnServerRemovePlayer(NetworkConnection& conn, int controllerId) {
  if (NetworkIdentity* player = conn.player(controllerId)) conn.peer().Destroy(&player->object());
}

void NetworkEvents::OnClientSceneChanged(NetworkConnection& conn) {
  NetworkPeer& peer = conn.peer();
  peer.Ready();
  if (!conn.player(0)) peer.AddPlayer(0);
}

namespace netref {
NetId IdOf(const SceneObject* object) {
  for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
    if (auto* id = t->object().GetComponent<NetworkIdentity>()) return id->netId();
  return 0;
}

SceneObject* ObjectOf(NetId id) {
  World* world = World::Current();
  NetworkPeer* peer = world && id ? world->findService<NetworkPeer>() : nullptr;
  NetworkIdentity* identity = peer ? peer->Find(id) : nullptr;
  return identity ? &identity->object() : nullptr;
}
}  // namespace netref

// ---- setting up ------------------------------------------------------------------------------

NetworkPeer::NetworkPeer(World& world) : WorldService(world) {}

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
  auto [it, fresh] = spawnables_.emplace(id, path);
  if (!fresh && it->second != path) {
    world().log().Error("Templates \"" + it->second + "\" and \"" + path + "\" have the same template id");
    return 0;
  }
  return id;
}

const std::string* NetworkPeer::spawnablePath(uint32_t templateId) const {
  auto it = spawnables_.find(templateId);
  return it == spawnables_.end() ? nullptr : &it->second;
}

TransportCounters NetworkPeer::counters() const {
  TransportCounters total;
  for (const Transport* t : {server_.get(), client_.get()}) {
    if (!t) continue;
    TransportCounters c = t->counters();
    total.bytesOut += c.bytesOut;
    total.bytesIn += c.bytesIn;
    total.userBytesOut += c.userBytesOut;
    total.userBytesIn += c.userBytesIn;
  }
  return total;
}

// ---- starting and stopping -------------------------------------------------------------------

bool NetworkPeer::StartServer(const TransportSettings& settings) {
  if (serverActive_ || clientActive_) {
    world().log().Error("The network is already running");
    return false;
  }
  server_ = makeTransport();
  if (!server_->Listen(settings)) {
    world().log().Error("The server cannot listen on port " + std::to_string(settings.port));
    server_.reset();
    return false;
  }
  serverActive_ = true;
  networkScene_ = world().scenes().activeSceneName();
  events().OnStartServer();
  spawnSceneObjects();
  return true;
}

bool NetworkPeer::StartHost(const TransportSettings& settings) {
  if (serverActive_ || clientActive_) {
    world().log().Error("The network is already running");
    return false;
  }
  server_ = makeTransport();
  if (!server_->Listen(settings)) {
    world().log().Error("The host cannot listen on port " + std::to_string(settings.port));
    server_.reset();
    return false;
  }
  serverActive_ = true;
  clientActive_ = true;
  networkScene_ = world().scenes().activeSceneName();
  localToClient_ = std::make_unique<NetworkConnection>(*this, 0, 0, false, true);
  localToServer_ = std::make_unique<NetworkConnection>(*this, 0, 0, true, true);
  events().OnStartServer();
  spawnSceneObjects();
  events().OnStartHost();
  events().OnStartClient();
  localToClient_->isConnected = localToServer_->isConnected = true;
  events().OnServerConnect(*localToClient_);
  events().OnClientConnect(*localToServer_);
  SceneChangeMsg{networkScene_}.Write(messageWriter_);
  sendEnvelope(*localToClient_, messageWriter_.data(), kReliableChannel);
  return true;
}

bool NetworkPeer::StartClient(const TransportSettings& settings) {
  if (serverActive_ || clientActive_) {
    world().log().Error("The network is already running");
    return false;
  }
  client_ = makeTransport();
  clientActive_ = true;
  everConnected_ = false;
  sceneChangeSeen_ = false;
  const ConnectionId id = client_->Connect(settings);
  toServer_ = std::make_unique<NetworkConnection>(*this, static_cast<int>(id), id, true, false);
  toServer_->address = settings.address;
  events().OnStartClient();
  if (id == 0) {
    events().OnClientError(*toServer_, static_cast<int>(NetworkError::CannotConnect));
    StopClient();
    return false;
  }
  return true;
}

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
  if (isHost()) {
    clientActive_ = false;
    localToServer_.reset();
    for (auto& [netId, identity] : spawned_) identity->state_->isClient = false;
    events().OnStopClient();
    return;
  }
  if (client_) {
    if (toServer_ && toServer_->transportId()) client_->Disconnect(toServer_->transportId());
    client_->Flush();
    client_->Shutdown();
  }
  clientActive_ = false;
  for (auto& [netId, identity] : std::map<NetId, NetworkIdentity*>(spawned_)) {
    for (NetworkBehaviour* b : identity->behaviours()) b->OnNetworkDestroy();
    const bool sceneObject = identity->sceneId() != 0;
    resetIdentity(*identity);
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
    StopClient();
    return;
  }
  if (server_) server_->Disconnect(conn.transportId());
}

// ---- frames ------------------------------------------------------------------------------------

void NetworkPeer::beginFrame() {
  pollServer();
  pollClient();
  deliverLocal();
}

void NetworkPeer::lateFrame() {
  if (!serverActive_) return;
  const double now = world().time.realtimeSinceStartup;
  if (now - lastSyncSend_ + 1e-6 < sendInterval) return;
  lastSyncSend_ = now;
  sendDirtyState();
}

void NetworkPeer::endFrame() {
  if (server_) server_->Flush();
  if (client_) client_->Flush();
}

void NetworkPeer::pollServer() {
  TransportEvent ev;
  while (server_ && server_->Poll(ev)) {
    switch (ev.type) {
      case TransportEvent::Type::Connected: {
        NetworkConnection& conn = addServerConnection(ev.connection, false);
        conn.isConnected = true;
        events().OnServerConnect(conn);
        if (!networkScene_.empty() && conn.isConnected) {
          SceneChangeMsg{networkScene_}.Write(messageWriter_);
          sendEnvelope(conn, messageWriter_.data(), kReliableChannel);
        }
        break;
      }
      case TransportEvent::Type::Disconnected:
        if (auto it = serverConnections_.find(ev.connection); it != serverConnections_.end())
          removeServerConnection(*it->second);
        break;
      case TransportEvent::Type::Data:
        if (auto it = serverConnections_.find(ev.connection); it != serverConnections_.end() && it->second->isConnected)
          onServerData(*it->second, ev.data, ev.channel);
        break;
    }
  }
}

void NetworkPeer::pollClient() {
  TransportEvent ev;
  while (client_ && toServer_ && client_->Poll(ev)) {
    switch (ev.type) {
      case TransportEvent::Type::Connected:
        toServer_->isConnected = true;
        everConnected_ = true;
        events().OnClientConnect(*toServer_);
        break;
      case TransportEvent::Type::Disconnected:
        toServer_->isConnected = false;
        if (everConnected_) events().OnClientDisconnect(*toServer_);
        else events().OnClientError(*toServer_, static_cast<int>(NetworkError::Timeout));
        StopClient();
        break;
      case TransportEvent::Type::Data:
        onClientData(*toServer_, ev.data, ev.channel);
        break;
    }
  }
}

void NetworkPeer::deliverLocal() {
  // Messages sent while these are handled wait for the next frame, as a socket's would.
  std::vector<LocalMessage> queue;
  queue.swap(localQueue_);
  for (LocalMessage& m : queue) {
    if (m.toServer && localToClient_) onServerData(*localToClient_, m.bytes, m.channel);
    else if (!m.toServer && localToServer_) onClientData(*localToServer_, m.bytes, m.channel);
  }
}

void NetworkPeer::sendEnvelope(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel) {
  conn.bytesSent += bytes.size();
  if (conn.isLocal()) {
    localQueue_.push_back({conn.toServer(), channel, std::vector<uint8_t>(bytes.begin(), bytes.end())});
    return;
  }
  Transport* t = conn.toServer() ? client_.get() : server_.get();
  if (t && !t->Send(conn.transportId(), channel, bytes))
    world().log().Warning("A message of " + std::to_string(bytes.size()) + " bytes could not be sent to connection " +
                          std::to_string(conn.connectionId));
}

void NetworkPeer::refuse(NetworkConnection& conn, const std::string& why, bool disconnectSender) {
  ++conn.messagesDropped;
  world().log().Warning("Dropped a message from connection " + std::to_string(conn.connectionId) + ": " + why);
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
  NetworkMessage msg{type, conn, r, channel};
  handler(msg);
  return true;
}

// ---- server ----------------------------------------------------------------------------------

std::vector<NetworkConnection*> NetworkPeer::connections() const {
  std::vector<NetworkConnection*> out;
  if (localToClient_) out.push_back(localToClient_.get());
  for (const auto& [id, conn] : serverConnections_) out.push_back(conn.get());
  return out;
}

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
  serverConnections_.erase(conn.transportId());
}

void NetworkPeer::onServerData(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel) {
  conn.bytesReceived += bytes.size();
  NetReader r(bytes);
  MsgType type;
  if (!ReadMessageType(r, type)) return refuse(conn, "malformed message type", true);
  switch (type) {
    case msgtype::Command:
      onCommand(conn, r);
      return;
    case msgtype::Ready:
      if (!r.Finished()) return refuse(conn, "malformed Ready", true);
      events().OnServerReady(conn);
      return;
    case msgtype::AddPlayer:
    case msgtype::RemovePlayer: {
      PlayerMsg m;
      if (!PlayerMsg::Read(r, type, m)) return refuse(conn, "malformed player message", true);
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
      if (type >= msgtype::FirstCustom) {
        if (!dispatchCustom(conn, type, r, channel)) ++conn.messagesDropped;
        return;
      }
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
  NetworkBehaviour* b = identity->behaviour(m.component);
  const NetClassTable* table = b ? &NetTable(b->type()) : nullptr;
  auto call = table ? table->calls.find(m.callId) : decltype(table->calls.end()){};
  if (!table || call == table->calls.end() || call->second->kind != NetCallKind::Cmd)
    return refuse(conn, "Command " + std::to_string(m.callId) + " is not a command of component " +
                            std::to_string(m.component) + " of object " + std::to_string(m.netId),
                  false);
  NetReader args(m.args);
  if (!call->second->invoke(*b, args, &conn))
    return refuse(conn, "malformed arguments of " + call->second->name, true);
}

void NetworkPeer::spawnSceneObjects() {
  std::vector<NetworkIdentity*> pending;
  for (auto& [sceneId, ref] : sceneObjects_)
    if (NetworkIdentity* id = ref.get(); id && !id->netId() && id->object().activeInHierarchy()) pending.push_back(id);
  // Load order, not id order: objects earlier in the scene spawn first on every client.
  std::sort(pending.begin(), pending.end(),
            [](NetworkIdentity* a, NetworkIdentity* b) { return a->object().instanceId() < b->object().instanceId(); });
  for (NetworkIdentity* id : pending) Spawn(&id->object());
}

void NetworkPeer::writeState(NetworkIdentity& identity, bool initialState, NetWriter& out) {
  const auto& list = identity.behaviours();
  for (size_t i = 0; i < list.size(); ++i) {
    NetworkBehaviour* b = list[i];
    if (!initialState && b->syncVarDirtyBits() == 0) continue;
    blockWriter_.Clear();
    b->OnSerialize(blockWriter_, initialState);
    if (blockWriter_.failed()) {
      world().log().Error("The state of " + b->type().name() + " on \"" + identity.object().name +
                          "\" cannot be written");
      continue;
    }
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
  m.sourceId = s.sceneId ? s.sceneId : s.templateId;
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
  conn.visible_.insert(s.netId);
}

void NetworkPeer::startOnServer(NetworkIdentity& identity) {
  identity.state_->startedServer = true;
  for (NetworkBehaviour* b : identity.behaviours()) b->OnStartServer();
}

void NetworkPeer::startOnHostClient(NetworkIdentity& identity) {
  auto& s = *identity.state_;
  s.isClient = true;
  s.server = localToServer_.get();
  s.startedClient = true;
  for (NetworkBehaviour* b : identity.behaviours()) b->OnStartClient();
  if (s.owner && s.owner->isLocal())
    for (NetworkBehaviour* b : identity.behaviours()) b->OnStartAuthority();
}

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
  if (s.netId) {
    if (owner && owner != s.owner) setOwner(*identity, owner);
    return true;
  }
  if (!s.sceneId) {
    s.templateId = TemplateIdOf(object->templatePath());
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
  s.hasAuthority = !owner || owner->isLocal();
  spawned_[s.netId] = identity;
  startOnServer(*identity);
  if (identity->destroyed() || s.destroyed) return true;
  if (isHost() && !identity->serverOnly) startOnHostClient(*identity);
  if (!identity->serverOnly)
    for (auto& [id, conn] : serverConnections_)
      if (conn->isReady) sendSpawn(*identity, *conn);
  for (NetworkBehaviour* b : identity->behaviours()) b->ClearAllDirtyBits();
  return true;
}

void NetworkPeer::setOwner(NetworkIdentity& identity, NetworkConnection* owner) {
  auto& s = *identity.state_;
  NetworkConnection* old = s.owner;
  if (old == owner) return;
  s.owner = owner;
  auto tell = [&](NetworkConnection* conn, bool owns) {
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

void NetworkPeer::finishPlayer(NetworkConnection& conn, NetworkIdentity& identity, int controllerId) {
  if (conn.isLocal()) {
    auto& s = *identity.state_;
    s.isLocalPlayer = true;
    s.hasAuthority = true;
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
  if (controllerId < 0 || controllerId >= 32) {
    world().log().Error("Player controller " + std::to_string(controllerId) + " is out of range");
    return false;
  }
  if (conn.player(controllerId)) {
    world().log().Error("Connection " + std::to_string(conn.connectionId) + " already has a player object for controller " +
                        std::to_string(controllerId));
    return false;
  }
  std::erase_if(conn.players_, [&](const PlayerController& p) { return p.controllerId == controllerId; });
  identity->state_->playerControllerId = controllerId;
  conn.players_.push_back({controllerId, Ref<NetworkIdentity>(identity)});
  if (!Spawn(player, &conn)) {
    conn.players_.pop_back();
    identity->state_->playerControllerId = -1;
    return false;
  }
  finishPlayer(conn, *identity, controllerId);
  return true;
}

bool NetworkPeer::ReplacePlayerForConnection(NetworkConnection& conn, SceneObject* player, int controllerId) {
  NetworkIdentity* old = conn.player(controllerId);
  NetworkIdentity* fresh = player ? player->GetComponent<NetworkIdentity>() : nullptr;
  if (old && old != fresh) {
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
  std::vector<NetworkIdentity*> owned;
  for (auto& [netId, identity] : spawned_)
    if (identity->connectionToClient() == &conn) owned.push_back(identity);
  for (NetworkIdentity* identity : owned) networkDestroy(*identity, true);
  conn.players_.clear();
}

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

void NetworkPeer::ServerChangeScene(const std::string& sceneName) {
  if (!serverActive_) {
    world().log().Error("Only a running server changes the scene of the game");
    return;
  }
  if (sceneName.empty() || sceneName.size() > kMaxSceneNameBytes) {
    world().log().Error("\"" + sceneName + "\" is not a scene name");
    return;
  }
  for (NetworkConnection* conn : connections()) conn->isReady = false;
  networkScene_ = sceneName;
  changingScene_ = true;
  SceneChangeMsg{sceneName}.Write(messageWriter_);
  for (NetworkConnection* conn : connections()) sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  if (!world().scenes().LoadScene(sceneName)) changingScene_ = false;
}

void NetworkPeer::SendToReady(std::span<const uint8_t> envelope, uint8_t channel) {
  for (NetworkConnection* conn : connections())
    if (conn->isReady) sendEnvelope(*conn, envelope, channel);
}

void NetworkPeer::SendToAll(std::span<const uint8_t> envelope, uint8_t channel) {
  for (NetworkConnection* conn : connections())
    if (conn->isConnected) sendEnvelope(*conn, envelope, channel);
}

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
  for (NetworkBehaviour* b : identity.behaviours()) b->ClearAllDirtyBits();
}

void NetworkPeer::sendDirtyState() {
  for (auto& [netId, identity] : spawned_) sendObjectState(*identity);
}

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
  m.component = b.componentIndex();
  m.callId = info.id;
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
      if (!identity->serverOnly) SendToReady(messageWriter_.data(), info.channel);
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

void NetworkPeer::networkDestroy(NetworkIdentity& identity, bool destroyObject) {
  auto& s = *identity.state_;
  if (s.netId && !s.destroyed) {
    s.destroyed = true;
    if (s.isServer && !identity.serverOnly) {
      // Also to clients that are loading a scene: a copy they keep across the load must go too.
      DestroyMsg{s.netId}.Write(messageWriter_);
      for (auto& [id, conn] : serverConnections_)
        if (conn->visible_.erase(s.netId)) sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
    }
    for (NetworkBehaviour* b : identity.behaviours()) b->OnNetworkDestroy();
    spawned_.erase(s.netId);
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
  if (identity && identity->netId() && !serverActive_) {
    world().log().Error("\"" + object->name + "\" is destroyed on the network by its server only");
    return;
  }
  if (identity) networkDestroy(*identity, true);
  else world().Destroy(object);
}

void NetworkPeer::identityDestroyed(NetworkIdentity& identity) { networkDestroy(identity, false); }

// ---- client ----------------------------------------------------------------------------------

NetworkConnection* NetworkPeer::clientConnection() const {
  if (localToServer_) return localToServer_.get();
  return toServer_ && toServer_->isConnected ? toServer_.get() : nullptr;
}

bool NetworkPeer::Ready() {
  NetworkConnection* conn = clientConnection();
  if (!conn) {
    world().log().Error("Ready needs a client connected to a server");
    return false;
  }
  if (conn->isReady) return true;
  conn->isReady = true;
  BeginMessage(messageWriter_, msgtype::Ready);
  sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  return true;
}

bool NetworkPeer::AddPlayer(int controllerId) {
  NetworkConnection* conn = clientConnection();
  if (!conn || !conn->isReady || controllerId < 0) {
    world().log().Error("A player object is asked for by a ready client");
    return false;
  }
  PlayerMsg{msgtype::AddPlayer, static_cast<uint32_t>(controllerId)}.Write(messageWriter_);
  sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  return true;
}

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

void NetworkPeer::onClientData(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel) {
  conn.bytesReceived += bytes.size();
  NetReader r(bytes);
  MsgType type;
  if (!ReadMessageType(r, type)) return refuse(conn, "malformed message type", false);
  switch (type) {
    case msgtype::SceneChange:
      onSceneChange(conn, r);
      return;
    case msgtype::NotReady:
      if (!r.Finished()) return refuse(conn, "malformed NotReady", false);
      conn.isReady = false;
      events().OnClientNotReady(conn);
      return;
    case msgtype::Destroy:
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
      if (type == msgtype::Rpc || type == msgtype::TargetRpc) onClientCall(conn, type, r);
      else if (conn.isLocal()) refuse(conn, "the host's own client takes no object messages", false);
      else if (type == msgtype::Spawn) onSpawn(conn, r);
      else if (type == msgtype::SyncVars) onSyncVars(r);
      else if (type == msgtype::Authority) onAuthority(r);
      else onLocalPlayer(conn, r);
      return;
    default:
      if (type >= msgtype::FirstCustom) {
        if (!dispatchCustom(conn, type, r, channel)) ++conn.messagesDropped;
        return;
      }
      refuse(conn, "message type " + std::to_string(type) + " is not one a server sends", false);
  }
}

bool NetworkPeer::applyState(NetworkIdentity& identity, std::span<const uint8_t> state, bool initialState) {
  // Checked whole before anything is applied: a message is taken entirely or not at all.
  for (int pass = 0; pass < 2; ++pass) {
    NetReader r(state);
    while (r.remaining() > 0) {
      uint32_t index;
      std::span<const uint8_t> block;
      if (!r.ReadPackedUInt32(index) || !r.ReadBlock(block)) return false;
      NetworkBehaviour* b = identity.behaviour(index);
      if (!b) return false;
      NetReader br(block);
      if (pass == 0) {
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
  if (!applyState(*identity, m.state, true)) {
    if (fresh && !m.sceneObject) world().Destroy(&identity->object());
    return refuse(conn, "malformed state in the Spawn of object " + std::to_string(m.netId), false);
  }
  identity->transform().SetPositionAndRotation(m.position, m.rotation);
  auto& s = *identity->state_;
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
  if (m.sceneObject) identity->object().SetActive(true);
  s.startedClient = true;
  for (NetworkBehaviour* b : identity->behaviours()) b->OnStartClient();
  if (s.hasAuthority)
    for (NetworkBehaviour* b : identity->behaviours()) b->OnStartAuthority();
}

void NetworkPeer::onDestroyMsg(NetReader& r) {
  DestroyMsg m;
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
  if (s.hasAuthority == m.owner) return;
  s.hasAuthority = m.owner;
  if (!m.owner) {
    s.isLocalPlayer = false;
    s.playerControllerId = -1;
    std::erase_if(toServer_->players_, [&](const PlayerController& p) { return p.identity.get() == identity; });
  }
  for (NetworkBehaviour* b : identity->behaviours()) m.owner ? b->OnStartAuthority() : b->OnStopAuthority();
}

void NetworkPeer::onLocalPlayer(NetworkConnection& conn, NetReader& r) {
  LocalPlayerMsg m;
  if (!LocalPlayerMsg::Read(r, m) || m.controller >= 32) return refuse(conn, "malformed LocalPlayer", false);
  NetworkIdentity* identity = Find(m.netId);
  if (!identity) return refuse(conn, "LocalPlayer for unknown object " + std::to_string(m.netId), false);
  auto& s = *identity->state_;
  if (s.isLocalPlayer) return;
  const int controller = static_cast<int>(m.controller);
  s.isLocalPlayer = true;
  s.hasAuthority = true;
  s.playerControllerId = controller;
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
  NetworkBehaviour* b = identity->behaviour(m.component);
  const NetCallKind kind = type == msgtype::Rpc ? NetCallKind::Rpc : NetCallKind::TargetRpc;
  const NetClassTable* table = b ? &NetTable(b->type()) : nullptr;
  const NetCallInfo* call = nullptr;
  if (table)
    if (auto it = table->calls.find(m.callId); it != table->calls.end() && it->second->kind == kind) call = it->second;
  if (!call)
    return refuse(conn, "call " + std::to_string(m.callId) + " is not known on component " +
                            std::to_string(m.component) + " of object " + std::to_string(m.netId),
                  false);
  NetReader args(m.args);
  if (!call->invoke(*b, args, &conn)) refuse(conn, "malformed arguments of " + call->name, false);
}

void NetworkPeer::onSceneChange(NetworkConnection& conn, NetReader& r) {
  SceneChangeMsg m;
  if (!SceneChangeMsg::Read(r, m)) return refuse(conn, "malformed SceneChange", false);
  conn.isReady = false;
  if (conn.isLocal()) {
    // The server has loaded it in this very world.
    events().OnClientSceneChanged(conn);
    return;
  }
  const bool first = !sceneChangeSeen_;
  sceneChangeSeen_ = true;
  if (first && pendingScene_.empty() && world().scenes().activeSceneName() == m.scene) {
    clientSceneReady();
    return;
  }
  pendingScene_ = m.scene;
  if (!world().scenes().LoadScene(m.scene)) {
    world().log().Error("The server's scene \"" + m.scene + "\" cannot be loaded");
    pendingScene_.clear();
  }
}

void NetworkPeer::prepareSceneObjects() {
  for (auto& [sceneId, ref] : sceneObjects_)
    if (NetworkIdentity* id = ref.get(); id && !id->netId()) id->object().SetActive(false);
}

void NetworkPeer::clientSceneReady() {
  prepareSceneObjects();
  if (toServer_) events().OnClientSceneChanged(*toServer_);
}

void NetworkPeer::assignSceneIds(const Scene& scene) {
  uint32_t index = 0;
  for (SceneObject* root : scene.rootObjects())
    for (NetworkIdentity* id : root->GetComponentsInChildren<NetworkIdentity>(true)) {
      ++index;
      if (id->netId() || id->sceneId()) continue;
      uint32_t sceneId = NetCallHash(scene.name() + "#" + std::to_string(index));
      if (!sceneId) sceneId = 1;
      if (auto it = sceneObjects_.find(sceneId); it != sceneObjects_.end() && it->second) {
        world().log().Error("Scene objects \"" + it->second->object().name + "\" and \"" + id->object().name +
                            "\" have the same scene id");
        continue;
      }
      id->state_->sceneId = sceneId;
      sceneObjects_[sceneId] = Ref<NetworkIdentity>(id);
    }
  std::erase_if(sceneObjects_, [](const auto& entry) { return !entry.second; });
}

void NetworkPeer::sceneLoaded(const Scene& scene) {
  assignSceneIds(scene);
  if (serverActive_) {
    spawnSceneObjects();
    if (changingScene_ && scene.name() == networkScene_) {
      changingScene_ = false;
      events().OnServerSceneChanged(scene.name());
    }
  }
  if (clientActive_ && !isHost()) {
    prepareSceneObjects();
    if (!pendingScene_.empty() && scene.name() == pendingScene_) {
      pendingScene_.clear();
      clientSceneReady();
    }
  }
}

}  // namespace norvo
