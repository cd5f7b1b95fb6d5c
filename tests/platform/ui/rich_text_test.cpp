/*
 * Feeds a table of strings to ParseRichText and compares the runs it returns, each a text with an
 * optional colour, then checks that StripRichText drops well-formed tags and leaves an unclosed
 * one in place.
 */
#include <gtest/gtest.h>

#include "platform/ui/rich_text.h"

namespace norvo {

// gtest finds this overload by argument-dependent lookup, so it stays outside the unnamed
// namespace below.
void PrintTo(const RichTextRun& r, std::ostream* os) {
  *os << '"' << r.text << '"';
  if (r.color) *os << " (" << r.color->r << ", " << r.color->g << ", " << r.color->b << ", " << r.color->a << ")";
}

namespace {

const Color kYellow{1, 1, 0, 1};
// Hex F0 is 240 and C2 is 194, each divided by 255 to match the #F0C200FF row.
const Color kGold{0xF0 / 255.0f, 0xC2 / 255.0f, 0, 1};
const Color kRed{1, 0, 0, 1};

struct RichCase {
  const char* source;
  std::vector<RichTextRun> runs;
};

// A closing tag pairs with the nearest open one: in "<color=red><color=yellow>a</color>" it closes
// yellow, and the red tag, left without a partner, becomes plain text.
TEST(RichText, ColourTagsAndWhatIsShownAsWritten) {
  const RichCase table[] = {
      {"plain", {{"plain", {}}}},
      {"<color=yellow>Nia : </color>hello", {{"Nia : ", kYellow}, {"hello", {}}}},
      {"Nia <color='#F0C200FF'>Rifle</color> Bot", {{"Nia ", {}}, {"Rifle", kGold}, {" Bot", {}}}},
      {"<color=\"red\">a</color>", {{"a", kRed}}},
      {"<COLOR=#FF0000>a</Color>", {{"a", kRed}}},
      {"<color=#ff000080>half</color>", {{"half", Color{1, 0, 0, 128 / 255.0f}}}},
      {"<color=red>a<color=yellow>b</color>c</color>", {{"a", kRed}, {"b", kYellow}, {"c", kRed}}},
      {"<color=yellow>击杀</color>数 3", {{"击杀", kYellow}, {"数 3", {}}}},
      // Malformed: shown as written.
      {"<color=red>never closed", {{"<color=red>never closed", {}}}},
      {"stray</color> close", {{"stray</color> close", {}}}},
      {"<color=blurple>x</color>", {{"<color=blurple>x</color>", {}}}},
      {"<color='#F0C200FF>x</color>", {{"<color='#F0C200FF>x</color>", {}}}},
      {"<color=#F0C2>x</color>", {{"<color=#F0C2>x</color>", {}}}},
      {"<color=>x</color>", {{"<color=>x</color>", {}}}},
      {"<b>bold</b>", {{"<b>bold</b>", {}}}},
      {"a < b <color=red>c</color>", {{"a < b ", {}}, {"c", kRed}}},
      {"<color=red>a</color></color>", {{"a", kRed}, {"</color>", {}}}},
      {"<color=red><color=yellow>a</color>", {{"<color=red>", {}}, {"a", kYellow}}},
      {"unterminated <color=red", {{"unterminated <color=red", {}}}},
      {"", {}},
  };
  for (const RichCase& c : table) EXPECT_EQ(ParseRichText(c.source), c.runs) << c.source;
}

// An unclosed tag counts as shown text here too, so stripping agrees with the parser.
TEST(RichText, StrippingKeepsOnlyTheShownText) {
  EXPECT_EQ(StripRichText("Nia <color='#F0C200FF'>Rifle</color> Bot"), "Nia Rifle Bot");
  EXPECT_EQ(StripRichText("<color=red>open"), "<color=red>open");
}

}  // namespace
}  // namespace norvo
