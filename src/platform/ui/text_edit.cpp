/*
 * Applies one frame's typed text and editing keys, in order, to a UTF-8 string and a caret given
 * as a byte offset. ApplyTyping first moves the caret back to a code point boundary, and each edit
 * then keeps it on one by stepping over whole characters with the boundary helpers. The outcome
 * reports what happened; the text and caret are changed in place.
 */
#include "platform/ui/text_edit.h"

namespace norvo {

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t nextBoundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  ++i;
  while (i < s.size() && continuation(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

size_t previousBoundary(const std::string& s, size_t i) {
  if (i == 0) return 0;
  --i;
  while (i > 0 && continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}

// The code point starting at `i`, and where the next one starts; malformed bytes read as
// U+FFFD one at a time.
char32_t decode(std::string_view s, size_t& i) {
  // The lead byte gives the length and its low bits: for C3 A9, len is 2, the mask 0x7F >> 2
  // leaves 3, and (3 << 6) | 0x29 gives U+00E9.
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  // Also catches a sequence cut off by the end of the text, before the loop below could read past
  // it.
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? b0 : b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if (!continuation(b)) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(len);
  return cp;
}

size_t snapToBoundary(const std::string& s, size_t i) {
  if (i >= s.size()) return s.size();
  while (i > 0 && continuation(static_cast<unsigned char>(s[i]))) --i;
  return i;
}
}  // namespace

size_t CountCharacters(const std::string& text) {
  size_t n = 0;
  for (char c : text)
    if (!continuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

TextEditOutcome ApplyTyping(std::string& text, size_t& caret, const std::vector<TypedInput>& typed,
                            int characterLimit, const CharacterFilter& filter) {
  TextEditOutcome out;
  // Erasing or inserting in the middle of a multi-byte character would split it.
  caret = snapToBoundary(text, caret);
  for (const TypedInput& t : typed) {
    if (t.key == KeyCode::None) {
      for (size_t i = 0; i < t.text.size();) {
        const size_t start = i;
        const char32_t c = decode(t.text, i);
        if (c < 0x20 || c == 0x7F) continue;
        // Counted again for each character, because earlier entries may have changed the text. The
        // break drops only the rest of this entry, so a later Backspace still works.
        if (characterLimit > 0 && CountCharacters(text) >= static_cast<size_t>(characterLimit)) break;
        // The filter sees the text as edited so far, including characters accepted earlier in the
        // same entry.
        if (filter && !filter(c, text, caret)) continue;
        text.insert(caret, t.text, start, i - start);
        caret += i - start;
        out.changed = true;
      }
      continue;
    }
    switch (t.key) {
      case KeyCode::Backspace:
        if (caret > 0) {
          size_t from = previousBoundary(text, caret);
          text.erase(from, caret - from);
          caret = from;
          out.changed = true;
        }
        break;
      case KeyCode::Delete:
        if (caret < text.size()) {
          text.erase(caret, nextBoundary(text, caret) - caret);
          out.changed = true;
        }
        break;
      case KeyCode::LeftArrow: caret = previousBoundary(text, caret); break;
      case KeyCode::RightArrow: caret = nextBoundary(text, caret); break;
      case KeyCode::Home: caret = 0; break;
      case KeyCode::End: caret = text.size(); break;
      case KeyCode::Return:
      // Entries after this one are dropped, but edits made before it stay in the text.
      case KeyCode::KeypadEnter: out.submitted = true; return out;
      case KeyCode::Escape: out.cancelled = true; return out;
      default: break;
    }
  }
  return out;
}

}  // namespace norvo
