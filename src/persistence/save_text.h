#pragma once
// The play-state record of one player and its one-line text form, without the store: the form a
// client sends its save in and the host answers with. Eleven fields joined by "^" with no
// escaping, so no field may hold a "^": names and keys that would are refused where they enter
// (see PlayerSave). Texts come from other machines and old saves, so reading never fails on a
// value: a number that does not read is 0; only a text with fewer than eleven fields is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/vector.h"

namespace norvo {

struct PlayerSaveData {
  std::string UID;           // the user identity that owns the record
  std::string ItemData;      // the inventory's item list text
  std::string EquipData;     // the inventory's sticker text of worn items
  int FPSItemIndex = 0;      // list position of the stack held in hand; 0 when none
  std::string PlayerName;
  std::string CharacterKey;
  std::string Position;      // "x,y,z"
  std::string LevelName;     // the scene the record was taken in
  uint8_t Food = 0;
  uint8_t Water = 0;
  uint8_t Health = 0;
  bool operator==(const PlayerSaveData&) const = default;
};

// A record with no survival values: a death's blank one, or none at all. Its character starts
// with full values.
inline bool IsBlank(const PlayerSaveData& d) { return d.Food == 0 && d.Water == 0 && d.Health == 0; }

// The text separator; a name or key holding it cannot travel in a save text.
inline constexpr char kSaveTextSeparator = '^';
bool HoldsSaveSeparator(std::string_view text);

// UID^PlayerName^ItemData^EquipData^FPSItemIndex^Position^LevelName^Food^Water^Health^CharacterKey
std::string WriteSaveText(const PlayerSaveData& data);
// Nothing for a text of fewer than eleven fields; fields after the eleventh are ignored. The
// index reads as a 32-bit integer and the three bytes as 0..255, anything else as 0.
std::optional<PlayerSaveData> ReadSaveText(std::string_view text);

// One number in the general decimal form of up to 7 significant digits, "." as the decimal point
// whatever the locale; and read back, a text that is not a finite number counting 0.
std::string WriteCoordinate(float value);
float ReadCoordinate(std::string_view piece);

// Each coordinate in the general decimal form of up to 7 significant digits, "." as the decimal
// point whatever the locale ("12.5,3.25,-40").
std::string WritePositionText(Vec3 position);
// The first three of the ","-separated parts, one that is not a finite number counting 0;
// nothing with fewer than three parts.
std::optional<Vec3> ReadPositionText(std::string_view text);

}  // namespace norvo
