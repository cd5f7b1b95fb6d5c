// libFuzzer target for the inventory's text readers. Whatever the text, reading must not crash or
// read out of bounds; what reads as an item list writes back to a text that reads the same; and
// a sticker text that reads as numbers writes back to itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "items/item_text.h"

namespace {

using namespace norvo;

void Require(bool ok) {
  if (!ok) std::abort();
}

void FuzzItemList(std::string_view text, int sections) {
  auto entries = ReadItemListText(text, sections);
  if (entries) Require(ReadItemListText(WriteItemListText(*entries), 4) == entries);
}

void FuzzStickers(std::string_view text) {
  auto pieces = ReadStickerText(text);
  std::vector<int> numbers;
  for (const auto& p : pieces)
    if (p) numbers.push_back(*p);
  if (numbers.size() + 1 == pieces.size() && !pieces.back()) {
    // Every entry a number and the text ending with ",": written again, it reads the same.
    Require(ReadStickerText(WriteStickerText(numbers)) == pieces);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  switch (bytes[0] % 3) {
    case 0: FuzzItemList(text, 4); break;
    case 1: FuzzItemList(text, 3); break;
    default: FuzzStickers(text); break;
  }
  return 0;
}
