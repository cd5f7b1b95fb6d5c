/*
 * Converts item lists and sticker indices to text and back, without looking anything up in the
 * catalogue. Both readers cut the text with SplitText and turn the pieces into numbers through
 * ParseTextInt, so a change to either affects both formats.
 */
#include "items/item_text.h"

#include <charconv>

namespace norvo {

std::optional<int> ParseTextInt(std::string_view piece) {
  if (piece.empty() || piece.front() == '+') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Both checks are needed: "3000000000" fails with a range error, while "12a" parses as 12 and is
  // rejected only because the end was not reached.
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

int ReadTextInt(std::string_view piece) { return ParseTextInt(piece).value_or(0); }

// The pieces are views into the caller's text and must not outlive it. Empty text gives one empty
// piece, not none.
std::vector<std::string_view> SplitText(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

std::string WriteItemListText(const std::vector<ItemListEntry>& entries) {
  std::string ids, nums, tags, shortcuts;
  for (const ItemListEntry& e : entries) {
    ids += e.itemId + ",";
    nums += std::to_string(e.num) + ",";
    tags += std::to_string(e.numTag) + ",";
    shortcuts += std::to_string(e.shortcut) + ",";
  }
  // Five NV3 on quick slot 0 and one NV7 with tag 30 give "NV3,NV7,|5,1,|-1,30,|0,-1,". Nothing is
  // escaped, so an ID must not contain "," or "|".
  return ids + "|" + nums + "|" + tags + "|" + shortcuts;
}

std::optional<std::vector<ItemListEntry>> ReadItemListText(std::string_view text, int sections) {
  const std::vector<std::string_view> parts = SplitText(text, '|');
  // Sections must be at least 3, because the first three parts are read below without a further
  // check.
  if (parts.size() < static_cast<size_t>(sections)) return std::nullopt;
  const std::vector<std::string_view> ids = SplitText(parts[0], ',');
  const std::vector<std::string_view> nums = SplitText(parts[1], ',');
  const std::vector<std::string_view> tags = SplitText(parts[2], ',');
  const std::vector<std::string_view> shortcuts =
      sections >= 4 ? SplitText(parts[3], ',') : std::vector<std::string_view>{};
  auto at = [](const std::vector<std::string_view>& pieces, size_t i, int missing) {
    return i < pieces.size() ? ReadTextInt(pieces[i]) : missing;
  };
  std::vector<ItemListEntry> entries;
  for (size_t i = 0; i < ids.size(); ++i) {
    // This drops the empty piece after the closing comma. The index still advances, so the entries
    // after a gap keep their own counts and tags.
    if (ids[i].empty()) continue;
    entries.push_back({std::string(ids[i]), at(nums, i, 0), at(tags, i, -1), at(shortcuts, i, -1)});
  }
  return entries;
}

std::string WriteStickerText(const std::vector<int>& itemIndices) {
  std::string text;
  for (int index : itemIndices) text += std::to_string(index) + ",";
  return text;
}

std::vector<std::optional<int>> ReadStickerText(std::string_view text) {
  std::vector<std::optional<int>> out;
  // Empty pieces stay, to keep positions matched to stickers: "4,-1," gives 4, -1 and a final
  // nothing.
  for (std::string_view piece : SplitText(text, ',')) out.push_back(ParseTextInt(piece));
  return out;
}

}  // namespace norvo
