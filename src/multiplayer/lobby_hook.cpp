#include "multiplayer/lobby_hook.h"

#include "multiplayer/player_lobby.h"
#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(LobbyHook, Component) {}
NORVO_COMPONENT(GameLobbyHook, LobbyHook) {}

// Where a lobby player's choices would reach its game player.
void GameLobbyHook::OnLobbyServerSceneLoadedForPlayer(LobbyManager&, SceneObject& lobbyPlayer, SceneObject&) {
  (void)lobbyPlayer.GetComponent<PlayerLobby>();
}

}  // namespace norvo
