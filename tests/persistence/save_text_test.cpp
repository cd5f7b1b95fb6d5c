// The save text and the position text on their own: the exact form, reading back, and what a
// damaged text reads as.
#include <gtest/gtest.h>

#include "persistence/save_text.h"

namespace norvo::testing {
namespace {

PlayerSaveData Rook() {
  PlayerSaveData d;
  d.UID = "5F1A2B3C-1E8480-3ADE68B1";
  d.ItemData = "|||";
  d.EquipData = "-1,-1,-1,";
  d.FPSItemIndex = 0;
  d.PlayerName = "Rook";
  d.CharacterKey = "5F1A2C10-2DC6C0-1B2E3F4A";
  d.Position = "12.5,3.25,-40";
  d.LevelName = "wastefield";
  d.Food = 80;
  d.Water = 65;
  d.Health = 100;
  return d;
}

// Ten "^" make eleven fields. The character key comes last, behind the three numbers.
const char* kRookText = "5F1A2B3C-1E8480-3ADE68B1^Rook^|||^-1,-1,-1,^0^12.5,3.25,-40^wastefield^80^65^100^"
                        "5F1A2C10-2DC6C0-1B2E3F4A";

TEST(SaveText, TheRecordWritesInFieldOrderAndReadsBack) {
  EXPECT_EQ(WriteSaveText(Rook()), kRookText);
  EXPECT_EQ(ReadSaveText(kRookText), Rook());
  EXPECT_EQ(ReadSaveText(std::string(kRookText) + "^more^fields"), Rook()) << "fields after the eleventh are ignored";
}

TEST(SaveText, FewerThanElevenFieldsIsNoRecord) {
  // The third text has ten fields; it lacks just the character key.
  for (const char* text : {"", "u^Rook", "a^b^c^d^0^1,2,3^w^1^2^3"}) EXPECT_FALSE(ReadSaveText(text)) << text;
}

TEST(SaveText, NumbersThatDoNotReadAreZero) {
  struct Case {
    const char* index;
    const char* byte;
    int wantIndex;
    int wantByte;
  };
  // A number counts only if the whole field is one and fits its type. 256 and -1 do not fit a byte
  // and become 0, neither wrapped nor capped; 99999999999 is too large for an int. A leading
  // space, a plus sign or a fraction also gives 0, while the index may be negative.
  for (const Case& c : {Case{"7", "255", 7, 255}, Case{"-3", "256", -3, 0}, Case{"x", "-1", 0, 0},
                        Case{"99999999999", "1.5", 0, 0}, Case{"", "", 0, 0}, Case{" 4", "+5", 0, 0}}) {
    SCOPED_TRACE(std::string(c.index) + " / " + c.byte);
    const std::string b = c.byte;
    // The same text goes into food, water and health, so one case covers the three bytes.
    auto d = ReadSaveText(std::string("u^n^i^e^") + c.index + "^p^l^" + b + "^" + b + "^" + b + "^k");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->FPSItemIndex, c.wantIndex);
    EXPECT_EQ(d->Food, c.wantByte);
    EXPECT_EQ(d->Water, c.wantByte);
    EXPECT_EQ(d->Health, c.wantByte);
  }
}

TEST(PositionText, GeneralFormWithUpToSevenDigits) {
  EXPECT_EQ(WritePositionText({12.5f, 3.25f, -40}), "12.5,3.25,-40");
  // Seven significant digits round 1234567.8 to 1234568, and 0.0001 is still written without an
  // exponent.
  EXPECT_EQ(WritePositionText({1.0f / 3, 1234567.8f, 0.0001f}), "0.3333333,1234568,0.0001");
}

TEST(PositionText, ReadsThreePartsOrNothing) {
  struct Case {
    const char* text;
    bool moves;
    Vec3 at;
  };
  // The count of parts decides whether there is a position, not their content. "a,2," has three
  // parts, of which the first and the empty last one read as 0. A fourth part is ignored, and
  // values that are not finite or exceed a float also read as 0.
  for (const Case& c : {Case{"", false, {}}, Case{"1,2", false, {}}, Case{"1,2,3", true, {1, 2, 3}},
                        Case{"1.5,-2,3,4", true, {1.5f, -2, 3}}, Case{"a,2,", true, {0, 2, 0}},
                        Case{"1,5 ,3", true, {1, 0, 3}}, Case{"nan,inf,1e99", true, {0, 0, 0}}}) {
    SCOPED_TRACE(c.text);
    std::optional<Vec3> at = ReadPositionText(c.text);
    ASSERT_EQ(at.has_value(), c.moves);
    if (at) {
      EXPECT_EQ(at->x, c.at.x);
      EXPECT_EQ(at->y, c.at.y);
      EXPECT_EQ(at->z, c.at.z);
    }
  }
  // Seven digits do not restore a float exactly in general, so the tolerance follows the size of
  // each number. The last one is small enough to be written with an exponent, which the reader
  // must accept.
  const Vec3 odd{-0.1234567f, 98765.43f, 3.0e-5f};
  std::optional<Vec3> back = ReadPositionText(WritePositionText(odd));
  ASSERT_TRUE(back);
  EXPECT_NEAR(back->x, odd.x, 1e-7);
  EXPECT_NEAR(back->y, odd.y, 1e-2);
  EXPECT_NEAR(back->z, odd.z, 1e-11);
}

}  // namespace
}  // namespace norvo::testing
