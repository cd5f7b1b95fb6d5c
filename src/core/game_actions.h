#pragma once
// The things a player does with a key, each a named axis or button of the world's input table,
// so that every one can be bound to another key. The engine's table names movement, fire, aim
// and jump; the game adds its own buttons (sprint, crouch, use, reload, the views, the scores).
// A binding is one side of an entry: a button's key, or one end of a movement axis.
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/key_code.h"

namespace norvo {

class InputService;

struct GameAction {
  std::string_view id;     // stable: the preference key is "key_" + id
  std::string_view label;  // what the settings page calls it
  std::string_view axis;   // the input table's entry
  bool negative = false;   // the entry's negative end (move back, move left)
  KeyCode key = KeyCode::None;  // the default
};

// Every rebindable action, in the order the settings page lists them.
const std::vector<GameAction>& GameActions();
const GameAction* FindGameAction(std::string_view id);

// Adds the game's own buttons to the world's input table where they are missing; once per world
// is enough, more is harmless.
void InstallGameActions(InputService& input);

// The key bound to the action now (its entry's main key, not the alternative).
KeyCode BoundKey(InputService& input, const GameAction& action);
// Binds the action's main key. Refused (false, `other` the action holding it) when another
// action already uses that key as its main or alternative key. Escape is kept for the menus.
bool Bind(InputService& input, const GameAction& action, KeyCode key, const GameAction** other = nullptr);

}  // namespace norvo
