#pragma once
// The in-game pause menu's buttons: back to the game, or leave it for the main menu. The menu
// is the display's "InGameMenu" page; closing that page gives the game its clock back.
#include "platform/engine/component.h"

namespace norvo {

class GameMenuCanvas : public Component {
 public:
  // Takes the pointer for looking again and lets the game run.
  void Resume();
  // Leaves the game (the game manager's QuitGame) with the pointer free.
  void Disconnect();

 private:
  void hideMenu();
};

}  // namespace norvo
