#pragma once
// The network game manager: hosts or joins a game and changes every machine to the play scene.
// It is the game's lobby manager, survives scene loads and is reached through
// Norvo::gameNetwork.
//
// This first version plays the game on this device only: hosting records the play scene and
// starting runs the one-second countdown and loads it; joining logs the address it would reach.
// Starting the host or client of the lobby manager, its custom messages and the match-making
// service come with the network game.
#include <string>

#include "platform/replication/lobby_manager.h"

namespace norvo {

class GameNetwork : public LobbyManager {
 public:
  bool isMatchMaking = false;
  bool startingServer = false;

  virtual void HostGame(std::string levelname, bool online);
  virtual void JoinGame();
  virtual void StartServerGame();
  virtual void Disconnect();

 private:
  Routine ServerCountdown();
};

}  // namespace norvo
