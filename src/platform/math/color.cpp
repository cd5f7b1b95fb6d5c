/*
 * Reads colours from text and packs them into 32 bits. Parse tries the names first and then hex
 * digits, ignoring case in both, and returns nullopt for anything else.
 */
#include "platform/math/color.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

namespace norvo {

std::optional<Color> Color::Parse(std::string_view text) {
  static const std::array<std::pair<const char*, Color>, 14> named{{
      {"white", white()}, {"black", black()}, {"red", red()}, {"green", green()},
      {"blue", blue()}, {"yellow", yellow()}, {"clear", clear()},
      {"cyan", {0, 1, 1, 1}}, {"magenta", {1, 0, 1, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.647f, 0, 1}},
      {"lime", {0, 1, 0, 1}}, {"brown", {0.647f, 0.165f, 0.165f, 1}},
  }};
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [name, c] : named)
    if (lower == name) return c;

  std::string_view hex = text;
  if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  // Counted without the '#'. The three-digit short form is refused.
  if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  // Alpha starts at 1, so six digits give an opaque colour.
  float v[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "80" is 8 * 16 + 0 = 128, which gives about 0.502.
    v[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{v[0], v[1], v[2], v[3]};
}

uint32_t Color::rgba8() const {
  // Clamping keeps a component from spilling into its neighbour's byte, and adding 0.5 rounds to
  // nearest: 0.5 becomes 128.
  auto q = [](float f) { return static_cast<uint32_t>(mathf::Clamp01(f) * 255.0f + 0.5f); };
  // Red is the top byte, so opaque red is 0xFF0000FF.
  return q(r) << 24 | q(g) << 16 | q(b) << 8 | q(a);
}

}  // namespace norvo
