/*
 * Carries the ready flag from the owner to the server and back out. The owner's command sets it on
 * the server, which sends slot and flag to the clients; both receiving calls end in applyState,
 * which stores them and runs the hook.
 */
#include "platform/replication/lobby_player.h"

#include "platform/engine/world.h"
#include "platform/replication/lobby_manager.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(LobbyPlayer, NetworkBehaviour) {
  type.fields<&Self::showLobbyGUI>();
  type.commands<&Self::CmdReadyToBegin>()
      .rpcs<&Self::RpcLobbyState>()
      .targetRpcs<&Self::TargetLobbyState>();
}

void LobbyPlayer::SendReadyToBeginMessage() { Command<&LobbyPlayer::CmdReadyToBegin>(true); }

void LobbyPlayer::SendNotReadyToBeginMessage() { Command<&LobbyPlayer::CmdReadyToBegin>(false); }

void LobbyPlayer::OnStartClient() {
  // Kept through the change to the play scene, where the server replaces it.
  world().DontDestroyOnLoad(&object());
  *inLobby_ = true;
  OnClientEnterLobby();
}

void LobbyPlayer::OnNetworkDestroy() {
  // Guards the exit hook: it runs once per entry, and not for a copy that never entered.
  if (*inLobby_) {
    *inLobby_ = false;
    OnClientExitLobby();
  }
}

void LobbyPlayer::CmdReadyToBegin(bool ready) {
  // Stored first, because the check that follows reads this flag.
  SetReady(ready);
  if (LobbyManager* lobby = world().FindObjectOfType<LobbyManager>(true)) lobby->CheckReadyToBegin();
}

void LobbyPlayer::SetReady(bool ready) {
  *ready_ = ready;
  Rpc<&LobbyPlayer::RpcLobbyState>(static_cast<uint8_t>(*slot_), ready);
}

void LobbyPlayer::SendStateTo(NetworkConnection& conn) {
  TargetRpc<&LobbyPlayer::TargetLobbyState>(&conn, static_cast<uint8_t>(*slot_), *ready_);
}

void LobbyPlayer::RpcLobbyState(uint8_t slot, bool ready) { applyState(slot, ready); }

void LobbyPlayer::TargetLobbyState(NetworkConnection*, uint8_t slot, bool ready) { applyState(slot, ready); }

void LobbyPlayer::applyState(uint8_t slot, bool ready) {
  *slot_ = slot;
  *ready_ = ready;
  // Runs last, so an override reads the new state through slot() and readyToBegin().
  OnClientReady(ready);
}

}  // namespace norvo
