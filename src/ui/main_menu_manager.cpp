#include "ui/main_menu_manager.h"

#include <filesystem>

#include "ads/ad_empty.h"
#include "characters/mouse_lock.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/character_creator_canvas.h"
#include "ui/kit/pop_up_password.h"
#include "ui/kit/popup.h"
#include "ui/settings_page.h"

namespace norvo {

NORVO_ENUM(NorvoGameType, {{"Connect", NorvoGameType::Connect},
                           {"HostOnline", NorvoGameType::HostOnline},
                           {"HostLan", NorvoGameType::HostLan},
                           {"Single", NorvoGameType::Single}});

NORVO_COMPONENT(MainMenuManager, PanelsManager) {
  type.singleton();
  type.fields<&Self::SceneStart, &Self::CharacterName, &Self::Preloader, &Self::StartType,
                &Self::characterCreator>()
      .methods<&Self::EnterGame, &Self::LevelSelected, &Self::StartSinglePlayer, &Self::HostGameOnline,
               &Self::HostGame, &Self::ConnectIP, &Self::FindInternetGame, &Self::StopFindGame,
               &Self::ConnectingDeny, &Self::ExitGame, &Self::YinSiZhengCe>();
}

MainMenuManager* MainMenuManager::menu(World& world) { return world.Singleton<MainMenuManager>(); }

void MainMenuManager::Awake() {
  PanelsManager::Awake();
  MenuPages::Of(world()) = Ref<PanelsManager>(this);
}

namespace {

// A stored level that the game no longer ships (or a hand-edited store) must not strand the
// player on a start button that loads nothing.
bool IsKnownLevel(World& world, const std::string& scene) {
  LevelManager* levels = Norvo::Of(world).levelManager.get();
  if (levels && !levels->LevelPresets.empty()) {
    for (const LevelPreset& preset : levels->LevelPresets)
      if (preset.SceneName == scene) return true;
    return false;
  }
  std::error_code error;
  return std::filesystem::is_regular_file(world.scenes().fileOf(scene), error);
}

}  // namespace

void MainMenuManager::Start() {
  PanelsManager::Start();
  if (auto* gm = Norvo::Of(world()).gameManager.get()) gm->IsPlaying = false;
  // Back from a level the pointer may still be steering the view; the menu needs it free.
  // Through the game's lock, so that its flag and the input layer's pointer agree.
  MouseLock::Of(world()).SetMouseLocked(false);
  if (!characterCreator) characterCreator = Ref<CharacterCreatorCanvas>(world().FindObjectOfType<CharacterCreatorCanvas>());
  const std::string start = world().prefs().GetString("StartScene");
  if (!start.empty()) {
    if (IsKnownLevel(world(), start))
      SceneStart = start;
    else
      world().log().Warning("The stored level \"" + start + "\" is not one of the game's; starting " + SceneStart);
  }
}

void MainMenuManager::Update() {
  if (UIText* name = CharacterName.get())
    if (auto* gm = Norvo::Of(world()).gameManager.get()) name->text = gm->UserName;
  escapeGoesBack();
}

// Escape is Back: it answers an open message as its second button would, or leaves the page.
// Not while it ends a text edit or gives up a key remap, which it already means there.
void MainMenuManager::escapeGoesBack() {
  const bool editing = *fieldWasFocused_;
  *fieldWasFocused_ = false;
  for (const UIInputField* field : world().FindObjectsOfType<UIInputField>())
    if (field->isFocused()) *fieldWasFocused_ = true;
  if (editing || *fieldWasFocused_ || !world().service<InputService>().GetKeyDown(KeyCode::Escape)) return;
  if (const SettingsPage* settings = world().FindObjectOfType<SettingsPage>(); settings && settings->takesEscape())
    return;
  if (Popup* popup = Popup::Pop(world())) {
    if (PopUpInfo* info = popup->PopupObject.get(); info && info->object().activeSelf()) return info->Close();
    if (popup->PopupPasswordObject && popup->PopupPasswordObject->object().activeSelf()) return popup->Option2();
  }
  OpenPreviousPanel();
}

void MainMenuManager::LevelSelected(std::string name) {
  SceneStart = std::move(name);
  world().prefs().SetString("StartScene", SceneStart);
}

void MainMenuManager::EnterGame(NorvoGameType type) {
  StartType = type;
  // The chosen saved character becomes the one the game starts with.
  if (CharacterCreatorCanvas* creator = characterCreator.get()) creator->SetCharacter();
  auto* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  Logger& log = world().log();
  switch (StartType) {
    case NorvoGameType::Connect:
      log.Info("Connect Game");
      network->JoinGame();
      break;
    case NorvoGameType::HostOnline:
      log.Info("Host Game Online");
      network->HostGame(SceneStart, true);
      break;
    case NorvoGameType::HostLan:
      log.Info("Host Game");
      network->singlePlayer = false;
      network->HostGame(SceneStart, false);
      break;
    case NorvoGameType::Single:
      log.Info("Single Game");
      network->singlePlayer = true;
      network->HostGame(SceneStart, false);
      network->StartServerGame();
      break;
  }
}

// ---- the buttons ----

void MainMenuManager::StartSinglePlayer() {
  AdEmpty::ADShowNative_Static(world());
  AdEmpty::DisableShowBanner_Static(world());
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) {
    network->StopMatchMaker();
    EnterGame(NorvoGameType::Single);
  }
}

void MainMenuManager::HostGameOnline() { EnterGame(NorvoGameType::HostOnline); }

void MainMenuManager::HostGame() {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->StopMatchMaker();
  EnterGame(NorvoGameType::HostLan);
}

void MainMenuManager::ConnectIP() { EnterGame(NorvoGameType::Connect); }

void MainMenuManager::FindInternetGame() {
  OpenPanelByName("FindGame");
}

void MainMenuManager::StopFindGame() {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->StopMatchMaker();
}

void MainMenuManager::ConnectingDeny() {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->Disconnect();
}

void MainMenuManager::ExitGame() {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->Disconnect();
  AdEmpty::ADShowQuit_Static(world());
  world().Quit();
}

void MainMenuManager::YinSiZhengCe() { AdEmpty::YinSiZhengCe_Static(world()); }

}  // namespace norvo
