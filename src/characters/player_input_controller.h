#pragma once
// Reads the keyboard and mouse for the local player. While the game is played, Escape opens and
// closes the display's pause menu and N its scoreboard. For the character: the move axes and
// Jump, C to change the body state, Left Shift to sprint, the mouse to look while the pointer is
// taken, V to switch between first and third person, B to change shoulders, and, while the
// pointer is taken, the mouse buttons to fire and aim the held item; R reloads it.
#include "platform/engine/component.h"

namespace norvo {

class PlayerInputController : public Component {
 public:
  void Update() override;
};

}  // namespace norvo
