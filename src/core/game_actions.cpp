#include "core/game_actions.h"

#include <algorithm>

#include "platform/input/input_service.h"

namespace norvo {

const std::vector<GameAction>& GameActions() {
  using K = KeyCode;
  static const std::vector<GameAction> actions = {
      {"forward", "Move forward", "Vertical", false, K::W},
      {"back", "Move back", "Vertical", true, K::S},
      {"left", "Move left", "Horizontal", true, K::A},
      {"right", "Move right", "Horizontal", false, K::D},
      {"jump", "Jump", "Jump", false, K::Space},
      {"sprint", "Sprint", "Sprint", false, K::LeftShift},
      {"crouch", "Crouch / stand", "Crouch", false, K::C},
      {"fire", "Fire", "Fire1", false, K::LeftControl},
      {"aim", "Aim", "Fire2", false, K::LeftAlt},
      {"reload", "Reload", "Reload", false, K::R},
      {"use", "Use / get in and out", "Interact", false, K::F},
      {"view", "First / third person", "View", false, K::V},
      {"shoulder", "Change shoulder", "Shoulder", false, K::B},
      {"scores", "Scores", "Scoreboard", false, K::N},
  };
  return actions;
}

const GameAction* FindGameAction(std::string_view id) {
  for (const GameAction& a : GameActions())
    if (a.id == id) return &a;
  return nullptr;
}

namespace {

// The game's own buttons, which the engine's table does not name.
constexpr std::string_view kOwnButtons[] = {"Sprint", "Crouch", "Reload", "Interact", "View", "Shoulder",
                                            "Scoreboard"};

KeyCode& mainKey(InputAxis& entry, const GameAction& action) {
  return action.negative ? entry.negativeButton : entry.positiveButton;
}

// The first key entry of that name: the one the settings page shows and changes.
InputAxis* entryOf(std::vector<InputAxis>& table, std::string_view name) {
  for (InputAxis& a : table)
    if (a.name == name && a.type == InputAxisType::KeyOrMouseButton) return &a;
  return nullptr;
}

}  // namespace

void InstallGameActions(InputService& input) {
  std::vector<InputAxis> table = input.axes();
  bool added = false;
  for (std::string_view name : kOwnButtons) {
    if (entryOf(table, name)) continue;
    InputAxis button;
    button.name = std::string(name);
    for (const GameAction& a : GameActions())
      if (a.axis == name) button.positiveButton = a.key;
    button.gravity = 1000;  // reacts within the frame, as the engine's own buttons do
    button.sensitivity = 1000;
    table.push_back(std::move(button));
    added = true;
  }
  if (added) input.SetAxes(std::move(table));
}

KeyCode BoundKey(InputService& input, const GameAction& action) {
  std::vector<InputAxis> table = input.axes();
  InputAxis* entry = entryOf(table, action.axis);
  return entry ? mainKey(*entry, action) : KeyCode::None;
}

bool Bind(InputService& input, const GameAction& action, KeyCode key, const GameAction** other) {
  if (other) *other = nullptr;
  if (key == KeyCode::None || key == KeyCode::Escape) return false;
  std::vector<InputAxis> table = input.axes();
  for (const GameAction& a : GameActions()) {
    if (&a == &action) continue;
    const InputAxis* entry = entryOf(table, a.axis);
    if (!entry) continue;
    const KeyCode alternative = a.negative ? entry->altNegativeButton : entry->altPositiveButton;
    if (key == (a.negative ? entry->negativeButton : entry->positiveButton) || key == alternative) {
      if (other) *other = &a;
      return false;
    }
  }
  InputAxis* entry = entryOf(table, action.axis);
  if (!entry) return false;
  mainKey(*entry, action) = key;
  input.SetAxes(std::move(table));
  return true;
}

}  // namespace norvo
