/*
 * Color is a plain value with a few constants, and Lerp blends two of them component by component,
 * alpha included.
 */
#pragma once
// Linear RGBA colour, components 0..1.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/math/mathf.h"

namespace norvo {

struct Color {
  // A default Color is opaque black, not transparent.
  float r = 0, g = 0, b = 0, a = 1;
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  // Not pure 1, 1, 0: green is 235/255 and blue 4/255, so rgba8() gives 0xFFEB04FF.
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }

  // "#RRGGBB" or "#RRGGBBAA" (the '#' optional), or a colour name such as "yellow".
  static std::optional<Color> Parse(std::string_view text);
  uint32_t rgba8() const;
};

inline Color Lerp(Color a, Color b, float t) {
  // Outside 0..1 the nearer end colour is returned, never an extrapolated one.
  t = mathf::Clamp01(t);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace norvo
