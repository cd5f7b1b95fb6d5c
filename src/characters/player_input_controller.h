#pragma once
// Reads the keyboard and mouse for the local player's character: the move axes and Jump, C to
// change the body state, Left Shift to sprint, the mouse to look while the pointer is taken, V to
// switch between first and third person and B to change shoulders.
#include "platform/engine/component.h"

namespace norvo {

class PlayerInputController : public Component {
 public:
  void Update() override;
};

}  // namespace norvo
