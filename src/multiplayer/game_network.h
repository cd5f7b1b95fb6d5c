#pragma once
// The network game manager: hosts or joins a game and changes every machine to the play scene.
// It survives scene loads and is reached through Norvo::gameNetwork.
//
// This first version plays the game on this device only: hosting records the play scene and
// starting runs the one-second countdown and loads it; joining logs the address it would reach.
// Servers, clients and the match-making service join it when the network layer is built.
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class GameNetwork : public Component {
 public:
  // Settings of the lobby manager.
  std::string networkAddress = "localhost";
  int networkPort = 7777;
  int maxConnections = 4;
  std::string lobbyScene = "mainmenu";
  std::string playScene;
  // Templates that can be spawned on every machine, in registration order.
  std::vector<Ref<SceneObject>> spawnPrefabs;

  bool isMatchMaking = false;
  bool startingServer = false;

  void Awake() override;

  virtual void HostGame(std::string levelname, bool online);
  virtual void JoinGame();
  virtual void StartServerGame();
  virtual void Disconnect();
  // Adds a template to the spawnable list once.
  void RegisterSpawnable(SceneObject& templateRoot);

 private:
  Routine ServerCountdown();
};

}  // namespace norvo
