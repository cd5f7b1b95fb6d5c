#pragma once
// The lobby's networked player: one per connection while the lobby scene is active, in a
// numbered slot, with a ready-to-begin flag that its owner sets and the server tells everyone.
// It survives the change to the play scene until the lobby manager replaces it by a game player.
#include <cstdint>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class LobbyPlayer : public NetworkBehaviour {
 public:
  bool showLobbyGUI = true;  // the built-in lobby interface (drawn by the game's screens)

  int slot() const { return *slot_; }
  bool readyToBegin() const { return *ready_; }

  // On the owner: tells the server this player is (not) ready to begin.
  void SendReadyToBeginMessage();
  void SendNotReadyToBeginMessage();

  // Every machine: the player entered the lobby (its copy started there) or left it.
  virtual void OnClientEnterLobby() {}
  virtual void OnClientExitLobby() {}
  // Every machine: the server says this player's ready state is `ready`.
  virtual void OnClientReady(bool /*ready*/) {}

  void OnStartClient() override;
  void OnNetworkDestroy() override;

  void CmdReadyToBegin(bool ready);
  void RpcLobbyState(uint8_t slot, bool ready);
  void TargetLobbyState(NetworkConnection* conn, uint8_t slot, bool ready);

  // Server: set by the lobby manager.
  void SetSlot(int slot) { *slot_ = slot; }
  void SetReady(bool ready);
  void SendStateTo(NetworkConnection& conn);

 private:
  void applyState(uint8_t slot, bool ready);
  PerInstance<int> slot_;
  PerInstance<bool> ready_;
  PerInstance<bool> inLobby_;
};

}  // namespace norvo
