#pragma once
// The networked-object layer of one world: a server, a client, or a host (a server with its own
// client in the same world and no socket between them), over a Transport (ENet for real play,
// the in-process hub in tests).
//
// The server spawns objects on every ready client with their whole state, destroys them, sends
// the dirty synchronised variables every `sendInterval` seconds (in the late frame), changes
// scene for everyone, and checks everything a client sends: only commands for objects the
// sending connection owns are run; a malformed message is dropped with a log line and its
// sender disconnected. A client applies world messages only from its server and only while
// ready. Traffic is handled at the start of each frame, on the world's thread.
//
// What happens on connect, ready, add-player and scene changes is decided by a NetworkEvents
// listener (the network manager component); its defaults make a working game on their own.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/world.h"
#include "platform/net/messages.h"
#include "platform/net/transport.h"
#include "platform/replication/network_connection.h"

namespace norvo {

class NetworkIdentity;
class NetworkBehaviour;
struct NetCallInfo;

// Codes of OnClientError.
enum class NetworkError { None = 0, CannotConnect = 1, Timeout = 2, BadMessage = 3 };

// What the layer tells the game; the defaults are the layer's own handling.
class NetworkEvents {
 public:
  virtual ~NetworkEvents() = default;
  virtual void OnStartServer() {}
  virtual void OnStopServer() {}
  virtual void OnStartHost() {}
  virtual void OnStopHost() {}
  virtual void OnStartClient() {}
  virtual void OnStopClient() {}
  // Server side.
  virtual void OnServerConnect(NetworkConnection&) {}
  // Default: destroys the connection's player objects.
  virtual void OnServerDisconnect(NetworkConnection& conn);
  // Default: makes the connection ready, which sends it every spawned object.
  virtual void OnServerReady(NetworkConnection& conn);
  // The client asked for a player object for `controllerId`. Default: nothing (logged).
  virtual void OnServerAddPlayer(NetworkConnection& conn, int controllerId);
  // Default: destroys that player object.
  virtual void OnServerRemovePlayer(NetworkConnection& conn, int controllerId);
  virtual void OnServerSceneChanged(const std::string& /*sceneName*/) {}
  // Client side.
  virtual void OnClientConnect(NetworkConnection&) {}
  virtual void OnClientDisconnect(NetworkConnection&) {}
  virtual void OnClientError(NetworkConnection&, int /*errorCode*/) {}
  virtual void OnClientNotReady(NetworkConnection&) {}
  // The client has the server's scene. Default: ready, and a player object for controller 0
  // when it has none.
  virtual void OnClientSceneChanged(NetworkConnection& conn);
};

class NetworkPeer : public WorldService {
 public:
  explicit NetworkPeer(World& world);
  ~NetworkPeer() override;

  // ---- setting up ----
  // Makes the transports this peer uses; the default makes ENet ones.
  void SetTransportFactory(std::function<std::unique_ptr<Transport>()> factory);
  void SetListener(NetworkEvents* listener) { listener_ = listener; }
  NetworkEvents* listener() const { return listener_; }
  float sendInterval = 0.1f;     // seconds between synchronised-variable updates
  // Seconds a new connection has to send its first Ready; one that does not is dropped, so that
  // connections that never join cannot hold the server's slots.
  float readyTimeout = 20.0f;
  // A connection that has sent nothing at all is dropped sooner: a process that only opens
  // connections holds a slot no longer than this.
  float silentReadyTimeout = 10.0f;
  int maxPlayersPerConnection = 1;

  // Templates a client may be told to instantiate, by template id. Registering the same path
  // twice is harmless. Returns the template id (0 when the template cannot be loaded).
  uint32_t RegisterSpawnable(const std::string& templatePath);
  uint32_t RegisterSpawnable(SceneObject& templateRoot);
  const std::string* spawnablePath(uint32_t templateId) const;

  // ---- starting and stopping ----
  bool StartServer(const TransportSettings& settings);
  bool StartHost(const TransportSettings& settings);
  // Starts connecting; the outcome is OnClientConnect or OnClientError.
  bool StartClient(const TransportSettings& settings);
  void StopHost();  // the server, its own client and every connection
  void StopServer();
  void StopClient();

  bool isServer() const { return serverActive_; }
  bool isClient() const { return clientActive_; }  // a client is running (the host's own included)
  bool isHost() const { return serverActive_ && localToServer_ != nullptr; }

  // ---- server ----
  // Connections of the server, the host's own first.
  std::vector<NetworkConnection*> connections() const;
  NetworkConnection* connection(int connectionId) const;
  // The host's own client as the server sees it; nullptr on a dedicated server.
  NetworkConnection* localConnection() const { return localToClient_.get(); }
  // Gives the object a network id and creates it on every ready client; `owner` gets authority.
  bool Spawn(SceneObject* object, NetworkConnection* owner = nullptr);
  // Destroys the object on every machine (here at the end of the frame).
  void Destroy(SceneObject* object);
  bool AddPlayerForConnection(NetworkConnection& conn, SceneObject* player, int controllerId);
  // The connection's player object of `controllerId` becomes `player`; the old one stays (its
  // owner may destroy it).
  bool ReplacePlayerForConnection(NetworkConnection& conn, SceneObject* player, int controllerId);
  void DestroyPlayersForConnection(NetworkConnection& conn);
  void SetClientReady(NetworkConnection& conn);
  void SetClientNotReady(NetworkConnection& conn);
  // Loads `sceneName` here and has every client load it; objects spawned after the load;
  // objects kept across loads survive on every machine.
  void ServerChangeScene(const std::string& sceneName);
  const std::string& networkSceneName() const { return networkScene_; }
  // Sends an envelope to every ready client (the host's own included).
  void SendToReady(std::span<const uint8_t> envelope, uint8_t channel = kReliableChannel);
  void SendToAll(std::span<const uint8_t> envelope, uint8_t channel = kReliableChannel);

  // ---- client ----
  NetworkConnection* clientConnection() const;
  // Tells the server this client has its scene (the default after a scene change).
  bool Ready();
  bool AddPlayer(int controllerId = 0);
  bool RemovePlayer(int controllerId = 0);

  // ---- objects ----
  // The spawned object with this id as this machine knows it; nullptr when none.
  NetworkIdentity* Find(NetId id) const;
  const std::map<NetId, NetworkIdentity*>& spawned() const { return spawned_; }

  // The port the server listens on (useful after listening on port 0); 0 when not serving.
  uint16_t port() const { return server_ ? server_->port() : 0; }
  // What went over the wire, from the transport (all zero while nothing is running).
  TransportCounters counters() const;
  // Closes a connection (server side: that client; client side: the link to the server).
  void disconnect(NetworkConnection& conn);

  // ---- used by NetworkBehaviour and NetworkIdentity ----
  NetWriter& callWriter() { return argsWriter_; }
  void sendCall(NetworkBehaviour& b, const NetCallInfo& info, NetworkConnection* target);
  void identityDestroyed(NetworkIdentity& identity);

  // WorldService hooks.
  void beginFrame() override;
  void lateFrame() override;
  void endFrame() override;
  void sceneLoaded(const Scene& scene) override;

 private:
  enum class Role { Server, Host, Client };
  NetworkEvents& events() { return listener_ ? *listener_ : defaultEvents_; }
  std::unique_ptr<Transport> makeTransport();
  bool start(Role role, const TransportSettings& settings);
  void resetIdentity(NetworkIdentity& identity);
  void deliverLocal();
  friend class NetworkConnection;
  void sendEnvelope(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel);
  void receive(NetworkConnection& conn, std::span<const uint8_t> bytes, uint8_t channel);
  void refuse(NetworkConnection& conn, const std::string& why, bool disconnect);
  bool dispatchCustom(NetworkConnection& conn, MsgType type, NetReader& r, uint8_t channel);

  // Server side (peer_server.cpp).
  void pollServer();
  NetworkConnection& addServerConnection(ConnectionId transportId, bool local);
  void removeServerConnection(NetworkConnection& conn);
  void dropConnectionsNeverReady();
  void onServerData(NetworkConnection& conn, MsgType type, NetReader& r);
  void onCommand(NetworkConnection& conn, NetReader& r);
  void sendObjectState(NetworkIdentity& identity);
  void sendDirtyState();

  // Objects on the network (peer_spawning.cpp).
  void writeState(NetworkIdentity& identity, bool initialState, NetWriter& out);
  void sendSpawn(NetworkIdentity& identity, NetworkConnection& conn);
  void startOnServer(NetworkIdentity& identity);
  void startOnHostClient(NetworkIdentity& identity);
  void setOwner(NetworkIdentity& identity, NetworkConnection* owner);
  void sendLocalPlayer(NetworkConnection& conn, NetworkIdentity& identity, int controllerId);
  void finishPlayer(NetworkConnection& conn, NetworkIdentity& identity, int controllerId);
  void networkDestroy(NetworkIdentity& identity, bool destroyObject);

  // Client side (peer_client.cpp).
  void pollClient();
  void onClientData(NetworkConnection& conn, MsgType type, NetReader& r);
  bool applyState(NetworkIdentity& identity, std::span<const uint8_t> state, bool initialState);
  void onSpawn(NetworkConnection& conn, NetReader& r);
  void onDestroyMsg(NetReader& r);
  void onSyncVars(NetReader& r);
  void onAuthority(NetReader& r);
  void onLocalPlayer(NetworkConnection& conn, NetReader& r);
  void onClientCall(NetworkConnection& conn, MsgType type, NetReader& r);

  // Scenes (peer_scenes.cpp).
  void sendNetworkScene(NetworkConnection& conn);
  void onSceneChange(NetworkConnection& conn, NetReader& r);
  void prepareSceneObjects();
  void clientSceneReady();
  void assignSceneIds(const Scene& scene);
  void spawnSceneObjects();

  std::function<std::unique_ptr<Transport>()> factory_;
  NetworkEvents* listener_ = nullptr;
  NetworkEvents defaultEvents_;
  std::map<uint32_t, std::string> spawnables_;

  // Server.
  bool serverActive_ = false;
  std::unique_ptr<Transport> server_;
  std::map<ConnectionId, std::unique_ptr<NetworkConnection>> serverConnections_;
  std::unique_ptr<NetworkConnection> localToClient_;  // host: the server's view of its own client
  NetId nextNetId_ = 1;
  std::string networkScene_;
  bool changingScene_ = false;
  double lastSyncSend_ = -1e9;

  // Client.
  bool clientActive_ = false;
  std::unique_ptr<Transport> client_;
  std::unique_ptr<NetworkConnection> toServer_;
  std::unique_ptr<NetworkConnection> localToServer_;  // host: its client's view of the server
  std::string pendingScene_;  // a scene the server asked for that is still loading
  bool everConnected_ = false;
  bool sceneChangeSeen_ = false;  // the first scene change after connecting may find the scene loaded

  // Host: messages between the server and its own client wait here for the next frame.
  struct LocalMessage {
    bool toServer;
    uint8_t channel;
    std::vector<uint8_t> bytes;
  };
  std::vector<LocalMessage> localQueue_;

  std::map<NetId, NetworkIdentity*> spawned_;
  // Scene objects not yet spawned (server) or waiting for their spawn (client), by scene id.
  std::map<uint32_t, Ref<NetworkIdentity>> sceneObjects_;

  NetWriter argsWriter_, messageWriter_, stateWriter_, blockWriter_;
};

}  // namespace norvo
