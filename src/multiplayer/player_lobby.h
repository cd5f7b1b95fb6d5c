#pragma once
// A player waiting in the lobby: the networked lobby player of one connection, with its name and
// team, and its row in the lobby screen's list ("Ready" / "Waiting", leave or kick).
//
// The row is a child widget of the networked object that the lobby screen moves into its list:
// the object itself stays kept across scene loads, so that the server can still replace it by a
// game player once the play scene has loaded, while the row goes with the menu.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/replication/lobby_player.h"

namespace norvo {

inline constexpr size_t kLobbyNameBytes = 32;

class UIButton;
class UIRect;
class UIText;

class PlayerLobby : public LobbyPlayer {
 public:
  std::string playerName;   // synchronised, hook OnMyName
  uint8_t playerTeam = 0;   // synchronised, hook OnMyTeam
  Ref<UIRect> Row;          // the row widget
  Ref<UIButton> RemoveButton;
  Ref<UIText> Name;
  Ref<UIText> Status;
  bool IsReady = false;     // the last ready state the server told

  void OnClientEnterLobby() override;
  void OnStartAuthority() override;
  void OnStartLocalPlayer() override;
  void OnClientReady(bool ready) override;
  void OnDestroy() override;

  void SetupLocalPlayer();
  void SetupOtherPlayer();
  void OnPlayerSetup();
  void OnMyName(std::string name);
  void OnMyTeam(uint8_t team);

  // Server: the name is the owner's to choose (the layer refuses a command from anyone else),
  // one line and at most kLobbyNameBytes long.
  void CmdNameChanged(std::string name);
  void CmdTeamChange();
  void RpcUpdateCountdown(int countdown);
  void RpcUpdatePlayerLobby();

  // ---- the row's buttons ----
  void OnRemovePlayerClick();
  void OnReadyClicked();

  // The row's place in the list.
  void OnPlayerListChanged(int idx);

 private:
  bool ownRow() const { return isLocalPlayer() || hasAuthority(); }
  void showName();
  PerInstance<bool> localSetUp_;
};

}  // namespace norvo
