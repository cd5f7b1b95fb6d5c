#include "platform/replication/lobby_manager.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/replication/network_identity.h"

namespace norvo {

NORVO_COMPONENT(LobbyManager, Component) {
  type.fields<&Self::networkAddress, &Self::networkPort, &Self::maxConnections, &Self::matchName, &Self::matchSize,
              &Self::maxPlayersPerConnection, &Self::minPlayers, &Self::lobbyScene, &Self::playScene,
              &Self::lobbyPlayerPrefab, &Self::gamePlayerPrefab, &Self::playerPrefab, &Self::spawnPrefabs>();
}

NetworkPeer& LobbyManager::peer() const { return world().service<NetworkPeer>(); }

TransportSettings LobbyManager::settings() const {
  TransportSettings s;
  s.address = networkAddress;
  s.port = static_cast<uint16_t>(networkPort);
  s.maxConnections = maxConnections;
  return s;
}

void LobbyManager::Awake() {
  // The manager must outlive the change from lobby to play scene, since the slots it holds drive
  // the swap to game players there.
  world().DontDestroyOnLoad(&object());
  NetworkPeer& p = peer();
  p.SetListener(this);
  p.maxPlayersPerConnection = maxPlayersPerConnection;
  for (const Ref<SceneObject>* t : {&lobbyPlayerPrefab, &gamePlayerPrefab, &playerPrefab})
    if (SceneObject* root = t->get()) p.RegisterSpawnable(*root);
  for (const Ref<SceneObject>& t : spawnPrefabs)
    if (SceneObject* root = t.get()) p.RegisterSpawnable(*root);
}

void LobbyManager::OnDestroy() {
  // Another manager may have become the listener since Awake; only this one's own registration is
  // withdrawn, so the peer isn't left pointing at a destroyed object.
  if (NetworkPeer* p = world().findService<NetworkPeer>(); p && p->listener() == this) p->SetListener(nullptr);
}

void LobbyManager::RegisterSpawnable(SceneObject& templateRoot) { peer().RegisterSpawnable(templateRoot); }

bool LobbyManager::StartHost() { return peer().StartHost(settings()); }
bool LobbyManager::StartServer() { return peer().StartServer(settings()); }
bool LobbyManager::StartClient() { return peer().StartClient(settings()); }
void LobbyManager::StopHost() { peer().StopHost(); }
void LobbyManager::StopServer() { peer().StopServer(); }
void LobbyManager::StopClient() { peer().StopClient(); }
void LobbyManager::ServerChangeScene(const std::string& sceneName) { peer().ServerChangeScene(sceneName); }

bool LobbyManager::IsOnLobbyScene(const std::string& sceneName) const {
  const std::string& name = sceneName.empty() ? world().scenes().activeSceneName() : sceneName;
  // With no lobbyScene set the answer is false in any scene, so joining players then take the
  // outside-lobby path.
  return !lobbyScene.empty() && name == lobbyScene;
}

void LobbyManager::OnStartServer() {
  // A negative maxConnections would turn into a huge size_t, so it counts as 0. With 4, slots 0 to
  // 3 start empty, dropping those of an earlier run.
  lobbySlots.assign(static_cast<size_t>(std::max(0, maxConnections)), Ref<LobbyPlayer>());
}

int LobbyManager::freeSlot() const {
  for (size_t i = 0; i < lobbySlots.size(); ++i)
    if (!lobbySlots[i]) return static_cast<int>(i);
  return -1;
}

// A negative controllerId matches each player of the connection, which a disconnect needs;
// otherwise just that controller's slot is emptied. The player objects are not destroyed here.
void LobbyManager::clearSlotsOf(NetworkConnection& conn, int controllerId) {
  for (Ref<LobbyPlayer>& s : lobbySlots)
    if (LobbyPlayer* p = s.get(); p && p->connectionToClient() == &conn &&
                                  (controllerId < 0 || p->identity()->playerControllerId() == controllerId))
      s.reset();
}

void LobbyManager::OnServerAddPlayer(NetworkConnection& conn, int controllerId) {
  if (!IsOnLobbyScene()) {
    OnLobbyServerAddPlayerOutsideLobby(conn, controllerId);
    return;
  }
  const int slot = freeSlot();
  if (slot < 0) {
    world().log().Warning("The lobby is full: connection " + std::to_string(conn.connectionId) + " gets no lobby player");
    return;
  }
  SceneObject* obj = OnLobbyServerCreateLobbyPlayer(conn, controllerId);
  if (!obj && lobbyPlayerPrefab) obj = world().Instantiate(*lobbyPlayerPrefab);
  LobbyPlayer* player = obj ? obj->GetComponent<LobbyPlayer>() : nullptr;
  if (!player) {
    world().log().Error("The lobby player template has no LobbyPlayer");
    if (obj) world().Destroy(obj);
    return;
  }
  player->SetSlot(slot);
  lobbySlots[static_cast<size_t>(slot)] = Ref<LobbyPlayer>(player);
  world().DontDestroyOnLoad(obj);
  if (!peer().AddPlayerForConnection(conn, obj, controllerId)) {
    lobbySlots[static_cast<size_t>(slot)].reset();
    return;
  }
  // Tells every machine its slot, keeping a ready state its owner gave while it was being added.
  player->SetReady(player->readyToBegin());
}

SceneObject* LobbyManager::OnLobbyServerCreateLobbyPlayer(NetworkConnection&, int) { return nullptr; }

SceneObject* LobbyManager::OnLobbyServerCreateGamePlayer(NetworkConnection&, int) { return nullptr; }

void LobbyManager::OnLobbyServerAddPlayerOutsideLobby(NetworkConnection& conn, int controllerId) {
  SceneObject* templ = playerPrefab.get();
  if (!templ) return;
  SceneObject* obj = world().Instantiate(*templ, Vec3{}, Quat::identity());
  peer().AddPlayerForConnection(conn, obj, controllerId);
}

void LobbyManager::OnServerRemovePlayer(NetworkConnection& conn, int controllerId) {
  clearSlotsOf(conn, controllerId);
  OnLobbyServerPlayerRemoved(conn, controllerId);
  NetworkEvents::OnServerRemovePlayer(conn, controllerId);
}

void LobbyManager::OnServerDisconnect(NetworkConnection& conn) {
  clearSlotsOf(conn, -1);
  OnLobbyServerDisconnect(conn);
  NetworkEvents::OnServerDisconnect(conn);
}

void LobbyManager::OnServerReady(NetworkConnection& conn) {
  NetworkEvents::OnServerReady(conn);
  // A connection that joins late learns each filled slot's number and ready flag here, through a
  // targeted call instead of a broadcast.
  for (const Ref<LobbyPlayer>& s : lobbySlots)
    if (LobbyPlayer* p = s.get(); p && !conn.isLocal()) p->SendStateTo(conn);
  if (IsOnLobbyScene()) return;
  // In the play scene: this connection's lobby players become game players.
  for (Ref<LobbyPlayer>& s : lobbySlots) {
    LobbyPlayer* lobbyPlayer = s.get();
    if (!lobbyPlayer || lobbyPlayer->connectionToClient() != &conn) continue;
    const int controllerId = lobbyPlayer->identity()->playerControllerId();
    SceneObject* game = OnLobbyServerCreateGamePlayer(conn, controllerId);
    if (!game && gamePlayerPrefab) game = world().Instantiate(*gamePlayerPrefab, Vec3{}, Quat::identity());
    if (!game) continue;
    // A false answer discards the new object and leaves the slot filled, so a later ready from
    // this connection tries again.
    if (!OnLobbyServerSceneLoadedForPlayer(lobbyPlayer->object(), *game)) {
      world().Destroy(game);
      continue;
    }
    // Only once the connection has its game player does the lobby player go; a failed replacement
    // leaves it in its slot.
    if (peer().ReplacePlayerForConnection(conn, game, controllerId)) {
      s.reset();
      peer().Destroy(&lobbyPlayer->object());
    }
  }
}

void LobbyManager::CheckReadyToBegin() {
  if (!IsOnLobbyScene()) return;
  int players = 0;
  for (const Ref<LobbyPlayer>& s : lobbySlots)
    if (LobbyPlayer* p = s.get()) {
      // One unready player stops the check. With minPlayers 2, a single ready player isn't enough;
      // two ready ones start the change.
      if (!p->readyToBegin()) return;
      ++players;
    }
  if (players >= minPlayers) OnLobbyServerPlayersReady();
}

void LobbyManager::OnLobbyServerPlayersReady() {
  if (!playScene.empty()) ServerChangeScene(playScene);
}

void LobbyManager::OnClientSceneChanged(NetworkConnection& conn) {
  OnLobbyClientSceneChanged(conn);
  NetworkEvents::OnClientSceneChanged(conn);
}

}  // namespace norvo
