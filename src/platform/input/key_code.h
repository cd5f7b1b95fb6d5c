#pragma once
// Physical keys and mouse buttons, as the input service and scene data name them. Data and
// input scripts always use the names ("LeftControl", "Mouse0", "A"); the numbers are ours and
// may change between versions.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norvo {

enum class KeyCode : int {
  None = 0,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
  KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Space, Return, Escape, Tab, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt, LeftCommand, RightCommand,
  CapsLock, Minus, Equals, LeftBracket, RightBracket, Semicolon, Quote, Comma, Period, Slash, Backslash,
  BackQuote,
  // Mouse buttons count as keys so that axes can bind them: Mouse0 left, Mouse1 right, Mouse2 middle.
  Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
  Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtonCount = 7;

// Every key with its data name, in KeyCode order (None first).
const std::vector<std::pair<std::string, KeyCode>>& KeyCodeNames();
std::optional<KeyCode> KeyCodeFromName(std::string_view name);
const std::string& KeyCodeName(KeyCode key);  // "None" for anything out of range

inline KeyCode MouseButtonKey(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

}  // namespace norvo
