#pragma once
// The moment a player's play scene has loaded on the server, with its lobby player and the game
// player that replaces it. Nothing is carried across today: the lobby's name and team stay in
// the lobby.
#include "platform/engine/component.h"

namespace norvo {

class LobbyManager;

class LobbyHook : public Component {
 public:
  virtual void OnLobbyServerSceneLoadedForPlayer(LobbyManager& /*manager*/, SceneObject& /*lobbyPlayer*/,
                                                 SceneObject& /*gamePlayer*/) {}
};

class GameLobbyHook : public LobbyHook {
 public:
  void OnLobbyServerSceneLoadedForPlayer(LobbyManager& manager, SceneObject& lobbyPlayer,
                                         SceneObject& gamePlayer) override;
};

}  // namespace norvo
