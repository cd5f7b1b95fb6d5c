#pragma once
// The rich-text subset of texts and labels: colour tags. `<color=yellow>`, `<color=#RRGGBB>`,
// `<color=#RRGGBBAA>`, `<color='#F0C200FF'>` and `<color="red">` open a colour and `</color>`
// closes the innermost one; tags nest. Anything else - other tags, a tag with an unknown colour,
// an opening tag never closed, a closing tag never opened - is shown as written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"

namespace norvo {

struct RichTextRun {
  std::string text;
  std::optional<Color> color;  // none: the widget's own colour
  bool operator==(const RichTextRun&) const = default;
};

// Consecutive runs of the same colour are merged; the text of all runs is the shown text.
std::vector<RichTextRun> ParseRichText(std::string_view source);
// The shown text without its tags.
std::string StripRichText(std::string_view source);
// A colour tag's value: a colour name or '#' with 6 or 8 hexadecimal digits.
std::optional<Color> ParseTagColor(std::string_view value);

}  // namespace norvo
