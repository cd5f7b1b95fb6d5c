#include "platform/input/key_code.h"

#include "platform/engine/reflect.h"

namespace norvo {

const std::vector<std::pair<std::string, KeyCode>>& KeyCodeNames() {
  static const std::vector<std::pair<std::string, KeyCode>> names = [] {
    std::vector<std::pair<std::string, KeyCode>> out;
    auto add = [&](std::string name) { out.emplace_back(std::move(name), static_cast<KeyCode>(out.size())); };
    add("None");
    for (char c = 'A'; c <= 'Z'; ++c) add(std::string(1, c));
    for (int i = 0; i <= 9; ++i) add("Alpha" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) add("Keypad" + std::to_string(i));
    for (const char* n : {"KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter"})
      add(n);
    for (int i = 1; i <= 12; ++i) add("F" + std::to_string(i));
    for (const char* n : {"Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
                          "PageUp", "PageDown", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
                          "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftCommand",
                          "RightCommand", "CapsLock", "Minus", "Equals", "LeftBracket", "RightBracket",
                          "Semicolon", "Quote", "Comma", "Period", "Slash", "Backslash", "BackQuote"})
      add(n);
    for (int i = 0; i < kMouseButtonCount; ++i) add("Mouse" + std::to_string(i));
    return out;
  }();
  return names;
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (const auto& [n, k] : KeyCodeNames())
    if (n == name) return k;
  return std::nullopt;
}

const std::string& KeyCodeName(KeyCode key) {
  const auto& names = KeyCodeNames();
  int i = static_cast<int>(key);
  return i > 0 && i < static_cast<int>(names.size()) ? names[i].first : names[0].first;
}

NORVO_ENUM(KeyCode, KeyCodeNames());

}  // namespace norvo
