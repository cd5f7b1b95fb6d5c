// The inventory's text forms as stored and sent, byte for byte, and the shot generator that every
// peer must draw the same directions from.
#include <gtest/gtest.h>

#include <climits>

#include "items/item_text.h"
#include "items/shot_spread.h"

namespace norvo {
namespace {

TEST(ItemListText, WritesTheStoredFormByteForByte) {
  EXPECT_EQ(WriteItemListText({}), "|||");
  // Each value is followed by a comma and the sections are divided by bars: IDs, counts, tags,
  // quick slots. An empty list leaves just the three bars.
  EXPECT_EQ(WriteItemListText({{"NV3", 1, -1, 0}, {"NV7", 30, 25, -1}}), "NV3,NV7,|1,30,|-1,25,|0,-1,");
  EXPECT_EQ(WriteStickerText({-1, 5, -1, 12}), "-1,5,-1,12,");
  EXPECT_EQ(WriteStickerText({}), "");
}

TEST(ItemListText, ReadsBackWhatItWrites) {
  const std::vector<std::vector<ItemListEntry>> inventories = {
      {}, {{"NV3", 1, -1, 0}, {"NV7", 30, 25, -1}}, {{"NV0", INT_MAX, INT_MIN, 9}, {"NV12", 0, 0, -1}}};
  for (const auto& entries : inventories) {
    const std::string text = WriteItemListText(entries);
    // The third inventory takes the numbers to both ends of int, so writing and reading must
    // handle the full range, sign included.
    EXPECT_EQ(ReadItemListText(text, 4), entries) << text;
  }
  // The comma after the last value yields a fifth, empty entry. Four stickers come back as five
  // readings, so a reader must not take the size as the sticker count.
  EXPECT_EQ(ReadStickerText("-1,5,-1,12,"), (std::vector<std::optional<int>>{-1, 5, -1, 12, std::nullopt}));
}

TEST(ItemListText, ReadsWhatItCanOfBadTexts) {
  using E = std::vector<ItemListEntry>;
  // Within a section an empty value differs from an absent one. In the row with fewer values than
  // ids, NV1's empty quick slot reads as 0, while NV2 has no entry there and gets -1. Skipped ids
  // still use up their place: NV2 in third position reads the third count.
  struct Case {
    const char* name;
    const char* text;
    // How many sections the text must have: 4 for an inventory, 3 for a backpack, whose entries
    // then get quick slot -1.
    int sections;
    // No value means the text as a whole was refused, which differs from an empty list.
    std::optional<E> read;
  } cases[] = {
      {"a count of abc reads as 0 (adds nothing)", "NV1,NV2,|abc,4,|-1,-1,|-1,-1,", 4, E{{"NV1", 0, -1, -1}, {"NV2", 4, -1, -1}}},
      {"a tag and a quick slot of abc read as 0", "NV1,|3,|abc,|abc,", 4, E{{"NV1", 3, 0, 0}}},
      {"a number out of range reads as 0", "NV1,|99999999999,|-99999999999,|2147483648,", 4, E{{"NV1", 0, 0, 0}}},
      {"signs, spaces and fractions are not numbers", "NV1,NV1,NV1,|+3, 3,3.5,|-1,-1,-1,|-1,-1,-1,", 4,
       E{{"NV1", 0, -1, -1}, {"NV1", 0, -1, -1}, {"NV1", 0, -1, -1}}},
      {"three sections are not a whole inventory", "NV1,|3,|-1,", 4, std::nullopt},
      {"three sections are a backpack", "NV1,|3,|7,", 3, E{{"NV1", 3, 7, -1}}},
      {"two sections are nothing", "NV1,|3,", 3, std::nullopt},
      {"fewer counts, tags and slots than ids", "NV1,NV2,|3,|,|", 4, E{{"NV1", 3, 0, 0}, {"NV2", 0, 0, -1}}},
      {"empty ids are skipped", "NV1,,NV2,|1,2,3,|-1,-1,-1,|-1,-1,-1,", 4, E{{"NV1", 1, -1, -1}, {"NV2", 3, -1, -1}}},
      {"more sections than four: the rest is ignored", "NV1,|1,|2,|3,|junk", 4, E{{"NV1", 1, 2, 3}}},
      {"the empty text", "", 4, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadItemListText(c.text, c.sections), c.read) << c.name;

  // Here an unreadable value gives nothing and not 0, because 0 is a real catalogue index and
  // would show the first item.
  EXPECT_EQ(ReadStickerText("x,5,,-1"), (std::vector<std::optional<int>>{std::nullopt, 5, std::nullopt, -1}));
}

TEST(ShotSpread, OneSeedGivesOneSequenceWithinTheSpread) {
  // Starts a new generator for each call, so equal results come from the seed and not from shared
  // state.
  auto draw = [](uint8_t seed, uint8_t spread) {
    ShotSpread s(seed);
    std::vector<Vec3> shots;
    for (int i = 0; i < 8; ++i) shots.push_back(s.NextDirection({0, 0, 1}, spread));
    return shots;
  };
  EXPECT_EQ(draw(7, 40), draw(7, 40));
  EXPECT_NE(draw(7, 40), draw(8, 40));
  // The numbers themselves are part of the wire contract: a peer built elsewhere must agree.
  ShotSpread pinned(1);
  // A braced list is evaluated from left to right, so the three draws are certain to happen in the
  // order compared.
  EXPECT_EQ((std::vector<int>{pinned.Range(-10, 10), pinned.Range(-10, 10), pinned.Range(-10, 10)}),
            (std::vector<int>{9, -6, -3}));
  bool low = false;
  ShotSpread s(3);
  // The possible values are -4 to 3. With 2000 draws each should turn up, and the fixed seed makes
  // the outcome the same on every run.
  for (int i = 0; i < 2000; ++i) {
    const int v = s.Range(-4, 4);
    ASSERT_GE(v, -4);
    ASSERT_LT(v, 4) << "the upper bound is excluded";
    low |= v == -4;
  }
  EXPECT_TRUE(low) << "the lower bound is included";
  EXPECT_EQ(draw(5, 0), std::vector<Vec3>(8, Vec3{0, 0, 1})) << "no spread, no offset";
}

}  // namespace
}  // namespace norvo
