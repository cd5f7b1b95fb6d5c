#include "core/main_menu_manager.h"

#include "characters/mouse_lock.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_ENUM(NorvoGameType, {{"Connect", NorvoGameType::Connect},
                           {"HostOnline", NorvoGameType::HostOnline},
                           {"HostLan", NorvoGameType::HostLan},
                           {"Single", NorvoGameType::Single}});

NORVO_COMPONENT(MainMenuManager, Component) {
  type.singleton();
  type.fields<&Self::SceneStart, &Self::StartType>()
      .methods<&Self::EnterGame>();
}

MainMenuManager* MainMenuManager::menu(World& world) { return world.Singleton<MainMenuManager>(); }

void MainMenuManager::Start() {
  if (auto* gm = Norvo::Of(world()).gameManager.get()) gm->IsPlaying = false;
  // Back from a level the pointer may still be steering the view; the menu needs it free.
  // Through the game's lock, so that its flag and the input layer's pointer agree.
  MouseLock::Of(world()).SetMouseLocked(false);
  std::string start = world().prefs().GetString("StartScene");
  if (!start.empty()) SceneStart = start;
}

void MainMenuManager::EnterGame(NorvoGameType type) {
  StartType = type;
  // The character creator hands the chosen saved character to the character manager; it
  // joins the menu with its screens.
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

}  // namespace norvo
