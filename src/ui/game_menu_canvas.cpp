#include "ui/game_menu_canvas.h"

#include "ads/ad_empty.h"
#include "characters/mouse_lock.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(GameMenuCanvas, Component) { type.methods<&Self::Resume, &Self::Disconnect>(); }

void GameMenuCanvas::hideMenu() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ClosePanelByName(std::string(kPauseMenuPage));
}

void GameMenuCanvas::Resume() {
  MouseLock::Of(world()).SetMouseLocked(true);
  hideMenu();
  world().time.timeScale = 1;
}

void GameMenuCanvas::Disconnect() {
  // The menu goes first: leaving from a paused game must not take the stopped clock along.
  hideMenu();
  // Quitting may unload this menu's scene, and this component with it.
  World& w = world();
  if (GameManager* game = Norvo::Of(w).gameManager.get()) game->QuitGame();
  MouseLock::Of(w).SetMouseLocked(false);
  AdEmpty::EnableShowBanner_Static(w);
}

}  // namespace norvo
