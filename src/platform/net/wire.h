#pragma once
// Limits and helpers the wire writer and reader agree on.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace norvo {

// Network id of a networked object; 0 is "no object" (a null object reference).
using NetId = uint32_t;

// What a peer's connect request carries; a server answers a peer of another version with a
// disconnect carrying its own. Raised with every change to what travels: an envelope, an
// encoding, or the calls and variables a class registers (calls are named by their position).
inline constexpr uint32_t kProtocolVersion = 2;

// Largest message the writer builds and the transports accept.
inline constexpr size_t kMaxMessageBytes = 256 * 1024;
// Default bound on one string, in UTF-8 bytes; callers with a tighter field limit pass their own.
inline constexpr size_t kDefaultMaxStringBytes = 32 * 1024;

// The reader's and writer's primitives: inlined into every synchronised variable's and call
// argument's codec, where a call per value would cost as much as the value's own work.
#define NORVO_WIRE_INLINE [[gnu::always_inline]] inline

namespace wire {
// Bytes of the LEB128 form of `v`: 7 payload bits per byte.
constexpr size_t PackedSize(uint64_t v) { return (64 - std::countl_zero(v | 1) + 6) / 7; }
// An angle on the wire: a signed 16-bit count of these steps of a half turn.
inline constexpr float kAngleStepsPerDegree = 32768.0f / 180.0f;
// NaN and the infinities have every exponent bit set.
constexpr bool IsFiniteBits(uint32_t bits) { return (bits & 0x7F800000u) != 0x7F800000u; }
}  // namespace wire

}  // namespace norvo
