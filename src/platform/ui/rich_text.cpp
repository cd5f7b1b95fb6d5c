/*
 * Splits a string with colour tags into runs of one colour each. tokenize cuts the source into
 * text, opening tags and closing tags; ParseRichText pairs the tags and then walks the tokens with
 * a stack of colours, writing unpaired tags out as ordinary characters. Tokens are views into the
 * source, while the returned runs own their text.
 */
#include "platform/ui/rich_text.h"

#include <array>
#include <cctype>
#include <utility>

namespace norvo {

namespace {
std::string lower(std::string_view s) {
  std::string out;
  // std::tolower is undefined for negative values other than EOF, which a plain char can hold for
  // non-ASCII bytes, hence the cast.
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The colour names rich text accepts; these are the web colours, not the engine's constants.
constexpr std::array<std::pair<const char*, uint32_t>, 23> kNamedColors{{
    {"aqua", 0x00ffffff},    {"black", 0x000000ff},  {"blue", 0x0000ffff},      {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},    {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},    {"gray", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff}, {"maroon", 0x800000ff}, {"navy", 0x000080ff},      {"olive", 0x808000ff},
    {"orange", 0xffa500ff},  {"purple", 0x800080ff}, {"red", 0xff0000ff},       {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},    {"white", 0xffffffff},   {"yellow", 0xffff00ff},
}};

Color fromRgba8(uint32_t v) {
  // Red is the top byte and alpha the lowest: 0xffa500ff gives 255, 165, 0 and 255, each divided
  // by 255.
  return {static_cast<float>(v >> 24 & 0xff) / 255.0f, static_cast<float>(v >> 16 & 0xff) / 255.0f,
          static_cast<float>(v >> 8 & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

struct Token {
  enum class Kind { Text, Open, Close } kind;
  // Keeps a tag exactly as written, so that an unmatched one can be put back into the text.
  std::string_view raw;
  std::optional<Color> color;  // Open
  bool matched = false;
};

// "<color=...>" with the value unquoted or in matching quotes; nothing when it is not one.
std::optional<Color> openTag(std::string_view tag) {
  constexpr std::string_view prefix = "<color=";
  // At least one character must stand between the prefix and the '>': "<color=>" has 8 characters,
  // 7 of them the prefix, and is refused.
  if (tag.size() <= prefix.size() + 1 || lower(tag.substr(0, prefix.size())) != prefix) return std::nullopt;
  std::string_view value = tag.substr(prefix.size(), tag.size() - prefix.size() - 1);
  if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"')) {
    if (value.back() != value.front()) return std::nullopt;
    value = value.substr(1, value.size() - 2);
  }
  return ParseTagColor(value);
}

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t textStart = 0, i = 0;
  auto flushText = [&](size_t end) {
    if (end > textStart) out.push_back({Token::Kind::Text, s.substr(textStart, end - textStart), {}, false});
  };
  while (i < s.size()) {
    if (s[i] != '<') {
      ++i;
      continue;
    }
    size_t close = s.find('>', i);
    // Without another '>' no tag can follow, so the rest is left to the final flush as text.
    if (close == std::string_view::npos) break;
    std::string_view tag = s.substr(i, close - i + 1);
    // A '<' inside the would-be tag starts again there: "a < b <color=red>".
    if (size_t inner = tag.find('<', 1); inner != std::string_view::npos) {
      i += inner;
      continue;
    }
    std::optional<Color> color;
    Token::Kind kind;
    if (lower(tag) == "</color>") kind = Token::Kind::Close;
    else if ((color = openTag(tag))) kind = Token::Kind::Open;
    else {
      // textStart stays where it is, so an unknown tag remains part of the text around it: "a
      // <b>c" becomes one token.
      i = close + 1;
      continue;
    }
    // The text before the tag goes out first, which keeps the tokens in source order.
    flushText(i);
    out.push_back({kind, tag, color, false});
    i = close + 1;
    textStart = i;
  }
  flushText(s.size());
  return out;
}
}  // namespace

std::optional<Color> ParseTagColor(std::string_view value) {
  std::string name = lower(value);
  for (const auto& [n, rgba] : kNamedColors)
    if (name == n) return fromRgba8(rgba);
  // The length test also keeps an empty value from reaching front(). Short forms such as "#ff0"
  // are refused.
  if (value.size() != 7 && value.size() != 9) return std::nullopt;
  if (value.front() != '#') return std::nullopt;
  return Color::Parse(value);
}

std::vector<RichTextRun> ParseRichText(std::string_view source) {
  std::vector<Token> tokens = tokenize(source);
  // Pair each closing tag with the innermost open one; whatever stays unpaired is plain text.
  std::vector<size_t> open;
  // In "<color=red>a<color=blue>b</color>" the closing tag pairs with blue. Red stays unpaired, so
  // the runs are "<color=red>a" without a colour and "b" in blue.
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == Token::Kind::Open) open.push_back(i);
    else if (tokens[i].kind == Token::Kind::Close && !open.empty()) {
      tokens[i].matched = tokens[open.back()].matched = true;
      open.pop_back();
    }
  }
  std::vector<RichTextRun> runs;
  std::vector<Color> stack;
  auto emit = [&](std::string_view text) {
    if (text.empty()) return;
    std::optional<Color> c;
    if (!stack.empty()) c = stack.back();
    // Neighbours of equal colour are joined, so a tag kept as text does not split the run it
    // stands in.
    if (!runs.empty() && runs.back().color == c) runs.back().text += text;
    else runs.push_back({std::string(text), c});
  };
  // Only matched tags touch the stack, and each matched closing tag follows its opening one, so
  // pop_back always finds a colour.
  for (const Token& t : tokens) {
    if (t.kind == Token::Kind::Text || !t.matched) emit(t.raw);
    else if (t.kind == Token::Kind::Open) stack.push_back(*t.color);
    else stack.pop_back();
  }
  return runs;
}

std::string StripRichText(std::string_view source) {
  std::string out;
  // Only paired tags vanish; unpaired and unknown ones stay in the result, just as they stay in
  // the runs.
  for (const auto& r : ParseRichText(source)) out += r.text;
  return out;
}

}  // namespace norvo
