// libFuzzer target for the save text reader, which reads what a client sends its host. Whatever
// the text, reading must not crash or read out of bounds; a text that reads as a record writes
// back to a text that reads as the same record; and its position reads as finite numbers.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "persistence/save_text.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace norvo;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const std::optional<PlayerSaveData> record = ReadSaveText(text);
  if (!record) return 0;
  Require(ReadSaveText(WriteSaveText(*record)) == record);
  if (const std::optional<Vec3> at = ReadPositionText(record->Position)) {
    Require(std::isfinite(at->x) && std::isfinite(at->y) && std::isfinite(at->z));
    Require(ReadPositionText(WritePositionText(*at)).has_value());
  }
  return 0;
}
