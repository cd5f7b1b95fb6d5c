#pragma once
// Reads the keyboard and mouse for the local player, through the input table's named buttons
// (core/game_actions.h lists them with their default keys), so that the player's own bindings
// drive it. While the game is played, Escape opens and closes the display's pause menu and
// "Scoreboard" its scoreboard. For the character: the move axes and Jump, "Crouch" to change the
// body state, "Sprint", the mouse to look while the pointer is taken, "View" to switch between
// first and third person, "Shoulder" to change shoulders, "Interact" to use and to leave a
// vehicle, and, while the pointer is taken, Fire1 and Fire2 to fire and aim the held item;
// "Reload" reloads it.
#include "platform/engine/component.h"

namespace norvo {

class PlayerInputController : public Component {
 public:
  void Awake() override;
  void Update() override;
};

}  // namespace norvo
