#include "core/unique_id.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

#include "platform/engine/world.h"

namespace norvo {

namespace {

std::string Hex(uint64_t value) {
  char buffer[20];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string text(buffer, end);
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// To the nearest integer, ties to even (the default rounding mode).
int64_t RoundEven(double value) { return static_cast<int64_t>(std::nearbyint(value)); }

// One per world, shared by everything that makes identifiers there.
struct UniqueIdSource {
  std::optional<std::mt19937> random;  // seeded at the first identifier
  std::optional<int64_t> lastMicros;   // second group of the last identifier
};

}  // namespace

std::string NewUniqueID(World& world) {
  using namespace std::chrono;
  UniqueIdSource& source = world.local<UniqueIdSource>();
  constexpr double kEpochOffset = 8 * 3600;
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count() - kEpochOffset;
  const auto clock = static_cast<uint32_t>(static_cast<int32_t>(RoundEven(seconds)));
  // 64 bits, so the group keeps counting past the 35.8 minutes a 32-bit one holds.
  int64_t micros = RoundEven(world.time.time * 1e6);
  if (source.lastMicros && micros <= *source.lastMicros) micros = *source.lastMicros + 1;
  source.lastMicros = micros;
  if (!source.random) {
    std::random_device device;
    source.random.emplace(device() ^ static_cast<uint32_t>(steady_clock::now().time_since_epoch().count()));
  }
  std::uniform_int_distribution<uint32_t> draw(0, 999'999'999);
  return Hex(clock) + "-" + Hex(static_cast<uint64_t>(micros)) + "-" + Hex(draw(*source.random));
}

}  // namespace norvo
