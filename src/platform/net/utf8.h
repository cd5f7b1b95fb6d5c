#pragma once
// UTF-8 checks and UTF-16 code-unit walking shared by the wire strings and the call hash, and
// the cut and control-character test of texts that one machine types and others show.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace norvo::utf8 {

// The full check from byte `from` on; IsValid() runs it only for text that is not all ASCII.
bool IsValidFrom(const uint8_t* bytes, size_t size, size_t from);

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Inline because most wire strings are short ASCII names and item texts.
inline bool IsValid(const uint8_t* bytes, size_t size) {
  // OR the bytes together a word at a time (the last word overlapping) and test the high bits
  // once; only text that is not pure ASCII takes the full check.
  uint64_t any = 0;
  if (size >= 8) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      any |= word;
    }
    uint64_t last;
    std::memcpy(&last, bytes + size - 8, 8);
    any |= last;
  } else if (size >= 4) {
    uint32_t first, last;
    std::memcpy(&first, bytes, 4);
    std::memcpy(&last, bytes + size - 4, 4);
    any = first | last;
  } else {
    for (size_t i = 0; i < size; ++i) any |= bytes[i];
  }
  return (any & 0x8080808080808080ull) == 0 || IsValidFrom(bytes, size, 0);
}

inline bool IsValid(std::string_view text) {
  return IsValid(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// `text` cut to at most `maxBytes`, never inside a character.
std::string CutToBytes(std::string text, size_t maxBytes);

// A line break, tab, escape or other C0 control, or DEL: what would let a text pass for a line
// of its own or steer a terminal.
constexpr bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}
bool HasControlCharacters(std::string_view text);

// Calls `unit(char16_t)` for each UTF-16 code unit of `text`. Ill-formed sequences become
// U+FFFD, one per offending byte, so every text has a defined hash.
template <typename F>
constexpr void ForEachUtf16Unit(std::string_view text, F&& unit) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const uint8_t b0 = static_cast<uint8_t>(text[i]);
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    auto cont = [&](size_t k) { return i + k < n && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80; };
    auto bits = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(text[i + k]) & 0x3F); };
    if (b0 < 0x80) {
      cp = b0;
    } else if (b0 >= 0xC2 && b0 <= 0xDF && cont(1)) {
      cp = ((b0 & 0x1Fu) << 6) | bits(1);
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF && cont(1) && cont(2)) {
      const uint32_t v = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
      if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) {
        cp = v;
        len = 3;
      }
    } else if (b0 >= 0xF0 && b0 <= 0xF4 && cont(1) && cont(2) && cont(3)) {
      const uint32_t v = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      if (v >= 0x10000 && v <= 0x10FFFF) {
        cp = v;
        len = 4;
      }
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(static_cast<char16_t>(0xD800 + (cp >> 10)));
      unit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      unit(static_cast<char16_t>(cp));
    }
    i += len;
  }
}

}  // namespace norvo::utf8
