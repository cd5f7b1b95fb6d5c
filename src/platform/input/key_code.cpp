/*
 * Builds one table of key names on first use and answers lookups in both directions from it. A
 * name's position in the table is its enum value, so the steps that fill it must follow the enum's
 * order exactly.
 */
#include "platform/input/key_code.h"

#include "platform/engine/reflect.h"

namespace norvo {

const std::vector<std::pair<std::string, KeyCode>>& KeyCodeNames() {
  static const std::vector<std::pair<std::string, KeyCode>> names = [] {
    std::vector<std::pair<std::string, KeyCode>> out;
    // The size is read before the entry is added, so the first name gets 0. "None" is 0, "A" to
    // "Z" are 1 to 26, and "Alpha0" is 27. A name added or moved here without the enum shifts
    // every later key.
    auto add = [&](std::string name) { out.emplace_back(std::move(name), static_cast<KeyCode>(out.size())); };
    // Appending, as prefix + to_string trips a false -Wrestrict in GCC 12.
    auto numbered = [&](const char* prefix, int i) { add(std::string(prefix).append(std::to_string(i))); };
    add("None");
    for (char c = 'A'; c <= 'Z'; ++c) add(std::string(1, c));
    for (int i = 0; i <= 9; ++i) numbered("Alpha", i);
    for (int i = 0; i <= 9; ++i) numbered("Keypad", i);
    for (const char* n : {"KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter"})
      add(n);
    for (int i = 1; i <= 12; ++i) numbered("F", i);
    for (const char* n : {"Space", "Return", "Escape", "Tab", "Backspace", "Delete", "Insert", "Home", "End",
                          "PageUp", "PageDown", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "LeftShift",
                          "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "LeftCommand",
                          "RightCommand", "CapsLock", "Minus", "Equals", "LeftBracket", "RightBracket",
                          "Semicolon", "Quote", "Comma", "Period", "Slash", "Backslash", "BackQuote"})
      add(n);
    for (int i = 0; i < kMouseButtonCount; ++i) numbered("Mouse", i);
    return out;
  }();
  return names;
}

// A linear, case-sensitive search. "None" is found and gives KeyCode::None, while an unknown name
// gives nullopt.
std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
  for (const auto& [n, k] : KeyCodeNames())
    if (n == name) return k;
  return std::nullopt;
}

const std::string& KeyCodeName(KeyCode key) {
  const auto& names = KeyCodeNames();
  int i = static_cast<int>(key);
  // Negative values and Count fall back to entry 0.
  return i > 0 && i < static_cast<int>(names.size()) ? names[i].first : names[0].first;
}

NORVO_ENUM(KeyCode, KeyCodeNames());

}  // namespace norvo
