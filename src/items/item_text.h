#pragma once
// The two text forms of an inventory, without the inventory: the item list text (saves, storage
// boxes, dropped backpacks) and the sticker text (what a character wears, as every peer learns
// it). Every entry, the last included, ends with ","; the item list's four sections (ids, counts,
// tags, quick slots) are joined by "|". Texts come from saves and from other machines, so reading
// never fails: what cannot be read is read as the rules below say.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvo {

struct ItemListEntry {
  std::string itemId;
  int num = 0;
  int numTag = -1;
  int shortcut = -1;
  bool operator==(const ItemListEntry&) const = default;
};

// Plain decimal with an optional leading "-", and within int; nothing else is a number.
std::optional<int> ParseTextInt(std::string_view piece);
// A piece that is not a number reads as 0.
int ReadTextInt(std::string_view piece);
// Every piece between the separators, empty ones kept ("a,b," gives "a", "b", "").
std::vector<std::string_view> SplitText(std::string_view text, char separator);

std::string WriteItemListText(const std::vector<ItemListEntry>& entries);
// The entries of a text with at least `sections` sections (4 for a whole inventory, 3 for a
// backpack, whose quick slots are all -1); nothing when it has fewer. Empty ids are skipped. An
// entry whose count, tag or quick slot is missing (a text with fewer of them than ids) gets 0,
// -1 and -1 for them, so a missing count adds nothing.
std::optional<std::vector<ItemListEntry>> ReadItemListText(std::string_view text, int sections);

// One catalogue index per sticker, -1 for an empty one.
std::string WriteStickerText(const std::vector<int>& itemIndices);
// Per position, the index it names, or nothing for a piece that is empty or not a number.
std::vector<std::optional<int>> ReadStickerText(std::string_view text);

}  // namespace norvo
