#pragma once
// One entry of the world's axis table: a named axis or button bound to keys, mouse buttons or
// mouse movement. Several entries may share a name (keys and arrows, say); the strongest
// one answers. Scene data can change the table through the scene's "input" settings block:
//
//   "settings": {"input": {"axes": [{"name": "Jump", "positiveButton": "Space"}], "replace": false}}
//
// Entries named in the block replace the world's entries of that name; "replace": true drops
// the whole table first.
#include <string>
#include <vector>

#include "platform/input/key_code.h"

namespace norvo {

enum class InputAxisType { KeyOrMouseButton, MouseMovement };
enum class MouseAxis { X, Y, ScrollWheel };

struct InputAxis {
  std::string name;
  KeyCode negativeButton = KeyCode::None;
  KeyCode positiveButton = KeyCode::None;
  KeyCode altNegativeButton = KeyCode::None;
  KeyCode altPositiveButton = KeyCode::None;
  float gravity = 3;       // units per second back to 0 once the keys are released
  float dead = 0.001f;     // smoothed values closer to 0 than this read as 0
  float sensitivity = 3;   // units per second toward the pressed direction; the scale of mouse axes
  bool snap = false;       // pressing the opposite direction starts from 0 at once
  bool invert = false;
  InputAxisType type = InputAxisType::KeyOrMouseButton;
  MouseAxis axis = MouseAxis::X;  // for MouseMovement
};

// The table a new world starts with: "Horizontal" (A/D, arrows), "Vertical" (S/W, arrows),
// "Fire1" (LeftControl, Mouse0), "Fire2" (LeftAlt, Mouse1), "Fire3" (Mouse2), "Jump" (Space),
// "Submit" (Return, KeypadEnter), "Cancel" (Escape), "Mouse X", "Mouse Y", "Mouse ScrollWheel",
// and the on-screen controls' "Touch X", "Touch Y" and "Touch Fire1", which no key drives.
std::vector<InputAxis> DefaultInputAxes();

}  // namespace norvo
