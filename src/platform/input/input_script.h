#pragma once
// Scripted input for tests, bots and replays: a text with one event a line,
//
//   TIME axis|button|key NAME VALUE      # seconds since the script started
//   TIME pointer|click|down|up X Y       # window pixels from the top-left corner
//   TIME text WORDS                      # typed as text
//
// e.g. "0.5 axis Vertical 1", "3.5 button Jump 1", "4 key LeftShift 0", "5 click 640 360"; a drag is
// "6 down 100 200", "6.1 pointer 150 200", "6.2 up 300 200" (the left button held in between). NAME
// may contain spaces ("axis Mouse X 0.3"); '#' starts a comment; blank lines are skipped. Times
// never go backwards. docs/input-script.md describes the format and what each kind does.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_code.h"

namespace norvo {

struct InputScriptEvent {
  enum class Kind { Axis, Button, Key, Pointer, Click, Down, Up, Text };
  double time = 0;
  Kind kind = Kind::Axis;
  std::string name;                // axis or button name
  KeyCode key = KeyCode::None;     // for Kind::Key
  float value = 0;                 // axis value; 0 or 1 for buttons and keys
  float x = 0, y = 0;              // pointer, click, down and up: window pixels, y down
  std::string text;                // typed text
  int line = 0;
};

// Parses a whole script. `isKnownName` says whether an axis or button name is set up in the
// world; an unknown one is an error. On failure returns nothing and sets `error` to
// "<source>:<line>: <what>".
std::optional<std::vector<InputScriptEvent>> ParseInputScript(std::string_view text, std::string_view source,
                                                              const std::function<bool(std::string_view)>& isKnownName,
                                                              std::string& error);

}  // namespace norvo
