#include "persistence/save_text.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "items/item_text.h"

namespace norvo {

namespace {

constexpr size_t kSaveTextFields = 11;

// The range is checked before narrowing: "300" gives 0, where a bare cast would give 44.
uint8_t ReadTextByte(std::string_view piece) {
  const int value = ReadTextInt(piece);
  return value >= 0 && value <= 255 ? static_cast<uint8_t>(value) : 0;
}

}  // namespace

// Not locale-aware by design: from_chars always reads "." as the decimal point. A value that
// does not read as a whole, or is not finite (a NaN would poison the physics), counts 0.
float ReadCoordinate(std::string_view piece) {
  float value = 0;
  auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // The end check refuses trailing characters, so "12abc" counts 0 and not 12. from_chars skips no
  // leading space either: " 2" also counts 0.
  if (error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value)) return 0;
  return value;
}

std::string WriteCoordinate(float value) {
  // Seven digits with sign, point and exponent, as in "-1.234567e-38", take 13 characters, so 32
  // leave ample room.
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  return error == std::errc() ? std::string(buffer, end) : "0";
}

bool HoldsSaveSeparator(std::string_view text) { return text.find(kSaveTextSeparator) != std::string_view::npos; }

std::string WriteSaveText(const PlayerSaveData& d) {
  const std::string sep(1, kSaveTextSeparator);
  return d.UID + sep + d.PlayerName + sep + d.ItemData + sep + d.EquipData + sep + std::to_string(d.FPSItemIndex) +
         sep + d.Position + sep + d.LevelName + sep + std::to_string(d.Food) + sep + std::to_string(d.Water) + sep +
         std::to_string(d.Health) + sep + d.CharacterKey;
}

std::optional<PlayerSaveData> ReadSaveText(std::string_view text) {
  const std::vector<std::string_view> f = SplitText(text, kSaveTextSeparator);
  if (f.size() < kSaveTextFields) return std::nullopt;
  PlayerSaveData d;
  d.UID = f[0];
  d.PlayerName = f[1];
  d.ItemData = f[2];
  d.EquipData = f[3];
  d.FPSItemIndex = ReadTextInt(f[4]);
  d.Position = f[5];
  d.LevelName = f[6];
  d.Food = ReadTextByte(f[7]);
  d.Water = ReadTextByte(f[8]);
  d.Health = ReadTextByte(f[9]);
  d.CharacterKey = f[10];
  return d;
}

std::string WritePositionText(Vec3 p) {
  return WriteCoordinate(p.x) + "," + WriteCoordinate(p.y) + "," + WriteCoordinate(p.z);
}

std::optional<Vec3> ReadPositionText(std::string_view text) {
  const std::vector<std::string_view> parts = SplitText(text, ',');
  if (parts.size() < 3) return std::nullopt;
  return Vec3{ReadCoordinate(parts[0]), ReadCoordinate(parts[1]), ReadCoordinate(parts[2])};
}

}  // namespace norvo
