#pragma once
// Single-line text editing shared by the input field and the immediate-mode text field: the
// frame's typed text and key presses applied at a caret (a byte offset on a UTF-8 boundary).
// Backspace and Delete remove a character, the arrows, Home and End move the caret, Return
// submits, Escape cancels; line breaks and other control characters are not typed.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_service.h"

namespace norvo {

struct TextEditOutcome {
  bool changed = false;
  bool submitted = false;  // Return or the keypad's Enter
  bool cancelled = false;  // Escape
};

// Whether code point `c` may go in at `caret` of `text`.
using CharacterFilter = std::function<bool(char32_t c, const std::string& text, size_t caret)>;

// Stops at the first Return or Escape; `characterLimit` 0 means no limit (in characters).
TextEditOutcome ApplyTyping(std::string& text, size_t& caret, const std::vector<TypedInput>& typed,
                            int characterLimit = 0, const CharacterFilter& filter = {});

// Characters (code points) in a UTF-8 text.
size_t CountCharacters(const std::string& text);

}  // namespace norvo
