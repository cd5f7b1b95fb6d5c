#pragma once
// The lobby manager: the component that owns this world's network game. It starts and stops the
// host, server or client with its settings, keeps a lobby scene with one lobby player per
// connection in numbered slots, changes every machine to the play scene once every lobby player
// is ready, and there replaces each lobby player by a game player; a connection that joins
// outside the lobby gets a player object of its own. Its events are virtual, for the game's
// network manager to specialise (calling the base keeps the layer's own handling).
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/replication/lobby_player.h"
#include "platform/replication/network_peer.h"

namespace norvo {

class LobbyManager : public Component, public NetworkEvents {
 public:
  // Settings (scene data may override them).
  std::string networkAddress = "localhost";
  int networkPort = 7777;
  int maxConnections = 4;
  std::string matchName = "default";
  int matchSize = 4;
  int maxPlayersPerConnection = 1;
  int minPlayers = 1;             // lobby players needed before "all ready" counts
  std::string lobbyScene;
  std::string playScene;
  Ref<SceneObject> lobbyPlayerPrefab;  // a LobbyPlayer template
  Ref<SceneObject> gamePlayerPrefab;   // replaces each lobby player in the play scene
  Ref<SceneObject> playerPrefab;       // for a connection that joins outside the lobby
  std::vector<Ref<SceneObject>> spawnPrefabs;  // other templates the server may spawn
  std::vector<Ref<LobbyPlayer>> lobbySlots;    // by slot number, maxConnections long once serving

  NetworkPeer& peer() const;
  TransportSettings settings() const;

  // Starting and stopping with the settings above.
  virtual bool StartHost();
  virtual bool StartServer();
  virtual bool StartClient();
  virtual void StopHost();
  virtual void StopServer();
  virtual void StopClient();
  void ServerChangeScene(const std::string& sceneName);
  // True when `sceneName` (the active scene's when "") is the lobby scene.
  bool IsOnLobbyScene(const std::string& sceneName = "") const;
  // Server: once every lobby player is ready (and there are minPlayers), OnLobbyServerPlayersReady.
  void CheckReadyToBegin();
  void RegisterSpawnable(SceneObject& templateRoot);

  void Awake() override;
  void OnDestroy() override;

  // ---- events of the layer (NetworkEvents), with the lobby's handling ----
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override;
  void OnServerRemovePlayer(NetworkConnection& conn, int controllerId) override;
  void OnServerDisconnect(NetworkConnection& conn) override;
  void OnServerReady(NetworkConnection& conn) override;
  void OnStartServer() override;
  void OnClientSceneChanged(NetworkConnection& conn) override;

  // ---- the lobby's own events ----
  // Makes the lobby player of a connection; nullptr lets the layer use lobbyPlayerPrefab.
  virtual SceneObject* OnLobbyServerCreateLobbyPlayer(NetworkConnection& conn, int controllerId);
  // Makes the game player that replaces a lobby player; nullptr: gamePlayerPrefab at the origin.
  virtual SceneObject* OnLobbyServerCreateGamePlayer(NetworkConnection& conn, int controllerId);
  // A connection outside the lobby asks for a player. Default: playerPrefab at the origin.
  virtual void OnLobbyServerAddPlayerOutsideLobby(NetworkConnection& conn, int controllerId);
  // The play scene has loaded for this player; false keeps the lobby player.
  virtual bool OnLobbyServerSceneLoadedForPlayer(SceneObject& /*lobbyPlayer*/, SceneObject& /*gamePlayer*/) {
    return true;
  }
  virtual void OnLobbyServerPlayerRemoved(NetworkConnection&, int /*controllerId*/) {}
  virtual void OnLobbyServerDisconnect(NetworkConnection&) {}
  // Every lobby player is ready. Default: the change to the play scene.
  virtual void OnLobbyServerPlayersReady();
  // The client has the server's scene (before the layer makes it ready).
  virtual void OnLobbyClientSceneChanged(NetworkConnection&) {}

 private:
  int freeSlot() const;
  void clearSlotsOf(NetworkConnection& conn, int controllerId);
};

}  // namespace norvo
