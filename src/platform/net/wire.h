#pragma once
// Limits and helpers the wire writer and reader agree on.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace norvo {

// Network id of a networked object; 0 is "no object" (a null object reference).
using NetId = uint32_t;

// Largest message the writer builds and the transports accept.
inline constexpr size_t kMaxMessageBytes = 256 * 1024;
// Default bound on one string, in UTF-8 bytes; callers with a tighter field limit pass their own.
inline constexpr size_t kDefaultMaxStringBytes = 32 * 1024;

namespace wire {
// Bytes of the LEB128 form of `v`: 7 payload bits per byte.
constexpr size_t PackedSize(uint64_t v) { return (64 - std::countl_zero(v | 1) + 6) / 7; }
// NaN and the infinities have every exponent bit set.
constexpr bool IsFiniteBits(uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }
}  // namespace wire

}  // namespace norvo
