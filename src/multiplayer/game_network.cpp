#include "multiplayer/game_network.h"

#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(GameNetwork, LobbyManager) {
  type.methods<&Self::StartServerGame, &Self::JoinGame, &Self::Disconnect>();
}
NORVO_REGISTRY_FILL(gameNetwork, GameNetwork);

void GameNetwork::HostGame(std::string levelname, bool online) {
  playScene = std::move(levelname);
  isMatchMaking = online;
  startingServer = false;
  world().log().Info("Host game Max" + std::to_string(maxConnections));
}

void GameNetwork::JoinGame() { world().log().Info("Connecting to IP : " + networkAddress); }

void GameNetwork::StartServerGame() {
  if (startingServer) return;
  StartCoroutine(ServerCountdown());
}

Routine GameNetwork::ServerCountdown() {
  startingServer = true;
  float remaining = 1.0f;
  while (remaining > 0) {
    co_await NextFrame{};
    remaining -= world().time.deltaTime;
  }
  startingServer = false;
  if (!playScene.empty()) world().scenes().LoadScene(playScene);
}

void GameNetwork::Disconnect() {
  startingServer = false;
  StopAllCoroutines();
  if (world().scenes().activeSceneName() != lobbyScene) world().scenes().LoadScene(lobbyScene);
}

}  // namespace norvo
