#include "multiplayer/game_lobby.h"

#include <algorithm>
#include <charconv>

#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "multiplayer/player_lobby.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_COMPONENT(GameLobby, Component) {
  type.fields<&Self::playerListContentTransform, &Self::warningDirectPlayServer, &Self::addButtonRow,
              &Self::BotNumber, &Self::StartButton, &Self::ReadyButton, &Self::ReadyIcon>()
      .methods<&Self::StartMatch, &Self::GetReady, &Self::DisconnectMatch>();
}

namespace {

void Show(SceneObject* object, bool shown) {
  if (object && object->activeSelf() != shown) object->SetActive(shown);
}

// A whole number, or 0 for any other text.
int ParseCount(const std::string& text) {
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

// Found hidden too: rows join the list while another page is up.
GameLobby* GameLobby::instance(World& world) { return world.FindObjectOfType<GameLobby>(true); }

void GameLobby::SetCurrentPlayerLobby(PlayerLobby* player) { *current_ = Ref<PlayerLobby>(player); }

void GameLobby::AddPlayer(PlayerLobby& player) {
  std::vector<Ref<PlayerLobby>>& rows = *players_;
  std::erase_if(rows, [](const Ref<PlayerLobby>& r) { return !r; });
  if (std::any_of(rows.begin(), rows.end(), [&](const Ref<PlayerLobby>& r) { return r.get() == &player; })) return;
  rows.emplace_back(&player);
  UIRect* list = playerListContentTransform.get();
  if (UIRect* row = player.Row.get(); list && row) {
    row->transform().SetParent(&list->transform(), false);
    const float height = row->height();
    row->anchorMin = {0, 1};
    row->anchorMax = {1, 1};
    row->pivot = {0.5f, 1};
    row->sizeDelta = {0, height};
    list->SetHeight(height * static_cast<float>(rows.size()));
  }
  if (UIRect* last = addButtonRow.get()) last->SetAsLastSibling();
  PlayerListModified();
}

void GameLobby::RemovePlayer(PlayerLobby& player) {
  std::erase_if(*players_, [&](const Ref<PlayerLobby>& r) { return !r || r.get() == &player; });
  PlayerListModified();
}

void GameLobby::PlayerListModified() {
  int index = 0;
  for (const Ref<PlayerLobby>& row : *players_)
    if (PlayerLobby* p = row.get()) p->OnPlayerListChanged(index++);
}

void GameLobby::DisplayDirectServerWarning(bool enabled) { Show(warningDirectPlayServer.get(), enabled); }

void GameLobby::Update() {
  PlayerLobby* me = currentPlayerLobby();
  if (!me) return;
  const bool host = me->isServer();
  updateBotNumber();
  Show(ReadyButton.get(), !host);
  Show(StartButton.get(), host);
  Show(ReadyIcon.get(), me->IsReady);
}

// The host's count of computer players, never below none nor above the game's maximum. What the
// host types is taken; otherwise the field follows the game's count.
void GameLobby::updateBotNumber() {
  UIInputField* field = BotNumber.get();
  if (!field) return;
  const bool host = currentPlayerLobby()->isServer();
  Show(&field->object(), host);
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!host || !game) return;
  const bool typed = shownBots_->has_value() && field->text != **shownBots_;
  const int asked = typed ? ParseCount(field->text) : game->BotNumber;
  game->BotNumber = std::clamp(asked, 0, std::max(0, game->BotMax));
  const std::string shown = std::to_string(game->BotNumber);
  if (field->text != shown) field->SetTextWithoutNotify(shown);
  *shownBots_ = shown;
}

// ---- the buttons ----

void GameLobby::StartMatch() {
  PlayerLobby* me = currentPlayerLobby();
  if (!me || !me->isServer()) return;
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->StartServerGame();
}

void GameLobby::GetReady() {
  if (PlayerLobby* me = currentPlayerLobby()) me->SendReadyToBeginMessage();
}

void GameLobby::DisconnectMatch() {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  if (network->peer().isServer())
    network->DestroyMatch();
  else
    network->LeaveMatch();
}

}  // namespace norvo
