#pragma once
// Texts that one machine types and others show or send on: a lobby player's name, a room's name
// and the room list's filter. They are kept short and one line long.
#include <cstddef>
#include <string>
#include <string_view>

namespace norvo {

inline constexpr size_t kLobbyNameBytes = 32;

// `text` cut to at most `maxBytes`, never inside a UTF-8 character.
std::string CutToBytes(std::string text, size_t maxBytes);
// True when `text` holds a control character (a line break, a tab, an escape...).
bool HasControlCharacters(std::string_view text);

}  // namespace norvo
