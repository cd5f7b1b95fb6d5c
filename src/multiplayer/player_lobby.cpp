#include "multiplayer/player_lobby.h"

#include <algorithm>

#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_lobby.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/net/utf8.h"
#include "platform/replication/network_connection.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(PlayerLobby, LobbyPlayer) {
  type.fields<&Self::Row, &Self::RemoveButton, &Self::Name, &Self::Status>()
      .syncVar<&Self::playerName, &Self::OnMyName>()
      .syncVar<&Self::playerTeam, &Self::OnMyTeam>()
      .commands<&Self::CmdNameChanged, &Self::CmdTeamChange>()
      .rpcs<&Self::RpcUpdateCountdown, &Self::RpcUpdatePlayerLobby>()
      .methods<&Self::OnRemovePlayerClick, &Self::OnReadyClicked>();
}

namespace {

GameNetwork* Network(World& world) { return Norvo::Of(world).gameNetwork.get(); }

void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

}  // namespace

void PlayerLobby::OnClientEnterLobby() {
  GameNetwork* network = Network(world());
  if (network) network->OnPlayersNumberModified(1);
  if (GameLobby* lobby = GameLobby::instance(world())) {
    lobby->AddPlayer(*this);
    lobby->DisplayDirectServerWarning(isServer() && network && !network->matchMakerRunning());
  }
  if (ownRow())
    SetupLocalPlayer();
  else
    SetupOtherPlayer();
  OnMyName(playerName);
  OnMyTeam(playerTeam);
}

void PlayerLobby::OnStartAuthority() { SetupLocalPlayer(); }
void PlayerLobby::OnStartLocalPlayer() { SetupLocalPlayer(); }

// Once per row: the name it asks for counts the rows there are at that moment.
void PlayerLobby::SetupLocalPlayer() {
  if (*localSetUp_) return;
  *localSetUp_ = true;
  OnPlayerSetup();
  if (isServer()) SendReadyToBeginMessage();
  GameLobby* lobby = GameLobby::instance(world());
  if (UIRect* list = lobby ? lobby->playerListContentTransform.get() : nullptr) {
    const GameManager* game = Norvo::Of(world()).gameManager.get();
    const std::string user = game ? game->UserName : "";
    Command<&PlayerLobby::CmdNameChanged>(user + std::to_string(list->transform().childCount() - 1));
    lobby->SetCurrentPlayerLobby(this);
  }
  Command<&PlayerLobby::CmdTeamChange>();
  if (GameNetwork* network = Network(world())) network->OnPlayersNumberModified(0);
}

// Another player's row: only the host may press its button, which kicks.
void PlayerLobby::SetupOtherPlayer() {
  OnPlayerSetup();
  OnClientReady(readyToBegin());
}

// The own row's button leaves, which one local player does with the lobby's Leave instead.
void PlayerLobby::OnPlayerSetup() {
  UIButton* remove = RemoveButton.get();
  if (!remove) return;
  if (ownRow()) {
    int controllers = 0;
    if (NetworkConnection* me = Network(world()) ? Network(world())->peer().clientConnection() : nullptr)
      controllers = static_cast<int>(std::count_if(me->playerControllers().begin(), me->playerControllers().end(),
                                                   [](const PlayerController& c) { return static_cast<bool>(c.identity); }));
    // A button that cannot be used is not shown: the lobby's Leave is the way out.
    Show(&remove->object(), controllers > 1);
    remove->interactable = controllers > 1;
  } else {
    Show(&remove->object(), isServer());
    remove->interactable = true;
  }
}

void PlayerLobby::OnClientReady(bool ready) {
  IsReady = ready;
  if (UIText* status = Status.get()) status->text = ready ? "Ready" : "Waiting";
}

void PlayerLobby::showName() {
  if (UIText* name = Name.get()) name->text = playerName;
}

void PlayerLobby::OnMyName(std::string name) {
  SetSyncVar<&PlayerLobby::playerName>(std::move(name));
  showName();
}

void PlayerLobby::OnMyTeam(uint8_t team) { SetSyncVar<&PlayerLobby::playerTeam>(team); }

void PlayerLobby::CmdNameChanged(std::string name) {
  if (utf8::HasControlCharacters(name)) {
    world().log().Warning("Lobby player " + std::to_string(netId()) + " asked for a name with control characters; "
                          "it keeps \"" + playerName + "\"");
    return;
  }
  if (name.size() > kLobbyNameBytes) {
    world().log().Warning("Lobby player " + std::to_string(netId()) + " asked for a name of " +
                          std::to_string(name.size()) + " bytes; it is cut to " + std::to_string(kLobbyNameBytes));
    name = utf8::CutToBytes(std::move(name), kLobbyNameBytes);
  }
  SetSyncVar<&PlayerLobby::playerName>(std::move(name));
  showName();  // a dedicated server runs no hooks in the setter
}

void PlayerLobby::CmdTeamChange() { SetSyncVar<&PlayerLobby::playerTeam>(uint8_t{0}); }

// The countdown is not shown.
void PlayerLobby::RpcUpdateCountdown(int) {}

void PlayerLobby::RpcUpdatePlayerLobby() { OnPlayerSetup(); }

void PlayerLobby::OnRemovePlayerClick() {
  GameNetwork* network = Network(world());
  if (!network) return;
  if (ownRow()) {
    network->LeaveMatch();
  } else if (isServer()) {
    if (NetworkConnection* conn = connectionToClient()) network->KickPlayer(*conn);
  }
}

void PlayerLobby::OnReadyClicked() {
  if (ownRow()) SendReadyToBeginMessage();
}

void PlayerLobby::OnPlayerListChanged(int idx) {
  if (UIRect* row = Row.get()) row->anchoredPosition = Vec2{0, -(row->height() + 3) * static_cast<float>(idx)};
}

// The row has left this object for the list: it goes with it.
void PlayerLobby::OnDestroy() {
  if (GameLobby* lobby = GameLobby::instance(world())) lobby->RemovePlayer(*this);
  if (GameNetwork* network = Network(world())) network->OnPlayersNumberModified(0);
  if (UIRect* row = Row.get(); row && !row->transform().IsChildOf(transform())) world().Destroy(&row->object());
}

}  // namespace norvo
