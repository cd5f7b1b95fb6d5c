#pragma once
// The lobby screen: the list of players waiting for the start, the host's start button and bot
// count, the clients' ready button, leaving, and the notice that a direct host is not listed on
// the match-making service.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class PlayerLobby;
class UIInputField;
class UIRect;

class GameLobby : public Component {
 public:
  Ref<UIRect> playerListContentTransform;  // holds the rows
  Ref<SceneObject> warningDirectPlayServer;
  Ref<UIRect> addButtonRow;                // always the last of the list
  Ref<UIInputField> BotNumber;             // the host's
  Ref<SceneObject> StartButton;            // the host's
  Ref<SceneObject> ReadyButton;            // the clients'
  Ref<SceneObject> ReadyIcon;              // shown while the local player is ready

  // The lobby screen of the world's menu, shown or not; none outside the menu.
  static GameLobby* instance(World& world);

  const std::vector<Ref<PlayerLobby>>& players() const { return *players_; }
  PlayerLobby* currentPlayerLobby() const { return current_->get(); }
  void SetCurrentPlayerLobby(PlayerLobby* player);

  void AddPlayer(PlayerLobby& player);
  void RemovePlayer(PlayerLobby& player);
  void PlayerListModified();
  void DisplayDirectServerWarning(bool enabled);

  // ---- the buttons ----
  void StartMatch();
  void GetReady();
  void DisconnectMatch();

  void Update() override;

 private:
  void updateBotNumber();
  PerInstance<std::vector<Ref<PlayerLobby>>> players_;  // in order of arrival
  PerInstance<Ref<PlayerLobby>> current_;
  // The count the field last showed; none before the first frame, so a count set before the
  // lobby came up (the command line's) is shown rather than overwritten by the field's text.
  PerInstance<std::optional<std::string>> shownBots_;
};

}  // namespace norvo
