#pragma once
// NetReader reads one received message in the wire encodings of docs/protocol.md. It never reads
// past its end: a read that runs short, a varint that overflows or is not in its shortest form,
// a string above its limit or not UTF-8, or a non-finite vector returns false, leaves `out`
// unchanged and marks the reader failed; every later read then fails too, so a decoder may
// check once at the end. A failed message is dropped whole by the caller. Reads are inline:
// every received variable and argument goes through here.
#include <bit>
#include <cstring>
#include <span>
#include <string>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/utf8.h"
#include "platform/net/wire.h"

namespace norvo {

class NetReader {
 public:
  explicit NetReader(std::span<const uint8_t> bytes)
      : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  NORVO_WIRE_INLINE bool ReadPackedUInt32(uint32_t& out) {
    uint64_t v;
    if (!ReadPacked<5, 4>(v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  NORVO_WIRE_INLINE bool ReadPackedUInt64(uint64_t& out) { return ReadPacked<10, 1>(out); }
  NORVO_WIRE_INLINE bool ReadPackedInt32(int32_t& out) {
    uint32_t v;
    if (!ReadPackedUInt32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  NORVO_WIRE_INLINE bool ReadNetId(NetId& out) { return ReadPackedUInt32(out); }
  // Only 0 and 1 are booleans; any other byte is a malformed message.
  NORVO_WIRE_INLINE bool ReadBool(bool& out) {
    if (p_ == end_ || *p_ > 1) return Fail();
    out = *p_++ != 0;
    return true;
  }
  // Any bit pattern, NaN included: range checks belong to whoever uses the value.
  NORVO_WIRE_INLINE bool ReadFloat(float& out) {
    if (end_ - p_ < 4) return Fail();
    out = std::bit_cast<float>(TakeBits());
    return true;
  }
  // Arrives in [-180, 180) degrees.
  NORVO_WIRE_INLINE bool ReadAngle(float& out) {
    if (end_ - p_ < 2) return Fail();
    const auto steps = static_cast<int16_t>(static_cast<uint16_t>(p_[0] | p_[1] << 8));
    p_ += 2;
    out = static_cast<float>(steps) / wire::kAngleStepsPerDegree;
    return true;
  }
  NORVO_WIRE_INLINE bool ReadVec3(Vec3& out) {
    float v[3];
    if (!ReadFinite<3>(v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }
  bool ReadQuat(Quat& out) {
    float v[4];
    if (!ReadFinite<4>(v)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
  }
  NORVO_WIRE_INLINE bool ReadString(std::string& out, size_t maxBytes = kDefaultMaxStringBytes) {
    std::span<const uint8_t> bytes;
    if (!ReadBlock(bytes, maxBytes)) return false;
    if (!utf8::IsValid(bytes.data(), bytes.size())) return Fail();
    // Most strings a peer receives again are the ones it holds (names in a state update).
    if (out.size() != bytes.size() || (!bytes.empty() && std::memcmp(out.data(), bytes.data(), bytes.size()) != 0))
      out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return true;
  }
  // Checks a string as ReadString does and moves past it without copying it.
  NORVO_WIRE_INLINE bool SkipString(size_t maxBytes = kDefaultMaxStringBytes) {
    std::span<const uint8_t> bytes;
    if (!ReadBlock(bytes, maxBytes)) return false;
    return utf8::IsValid(bytes.data(), bytes.size()) || Fail();
  }
  // A view of the next `n` bytes, valid while the message buffer lives.
  bool ReadBytes(std::span<const uint8_t>& out, size_t n) {
    if (failed_ || static_cast<size_t>(end_ - p_) < n) return Fail();
    out = {p_, n};
    p_ += n;
    return true;
  }
  // A length-prefixed block of at most `maxBytes`, as a view into the message.
  NORVO_WIRE_INLINE bool ReadBlock(std::span<const uint8_t>& out, size_t maxBytes = kMaxMessageBytes) {
    uint64_t n;
    if (!ReadPackedUInt64(n)) return false;
    if (n > maxBytes || n > static_cast<uint64_t>(end_ - p_)) return Fail();
    out = {p_, static_cast<size_t>(n)};
    p_ += n;
    return true;
  }
  // The bytes not read yet, consumed (a trailing argument list, a nested payload).
  std::span<const uint8_t> ReadRest() {
    std::span<const uint8_t> rest{p_, static_cast<size_t>(end_ - p_)};
    p_ = end_;
    return rest;
  }

  bool failed() const { return failed_; }
  size_t position() const { return static_cast<size_t>(p_ - begin_); }
  size_t remaining() const { return static_cast<size_t>(end_ - p_); }
  // Every byte read and nothing failed: what a fixed-layout body must end with.
  bool Finished() const { return !failed_ && p_ == end_; }

 private:
  // LEB128 of at most MaxBytes, whose last byte may carry only LastBits bits (4 for 32-bit:
  // 32 - 4*7; 1 for 64-bit: 64 - 9*7). A zero final byte after others is a longer form than
  // needed and refused too: one value, one encoding.
  template <int MaxBytes, int LastBits>
  NORVO_WIRE_INLINE bool ReadPacked(uint64_t& out) {
    if (p_ != end_ && *p_ < 0x80) [[likely]] {  // small values, lengths and ids: one byte
      out = *p_++;
      return true;
    }
    const uint8_t* p = p_;
    uint64_t v = 0;
    for (int i = 0; i < MaxBytes; ++i) {
      if (p == end_) return Fail();
      const uint8_t b = *p++;
      if (i == MaxBytes - 1 && (b >> LastBits) != 0) return Fail();
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (b < 0x80) {
        if (i > 0 && b == 0) return Fail();
        p_ = p;
        out = v;
        return true;
      }
    }
    return Fail();
  }
  template <int N>
  NORVO_WIRE_INLINE bool ReadFinite(float (&out)[N]) {
    if (end_ - p_ < 4 * N) return Fail();
    uint32_t bits[N];
    bool finite = true;
    for (int i = 0; i < N; ++i) {
      bits[i] = TakeBits();
      finite &= wire::IsFiniteBits(bits[i]);
    }
    if (!finite) {
      p_ -= 4 * N;
      return Fail();
    }
    for (int i = 0; i < N; ++i) out[i] = std::bit_cast<float>(bits[i]);
    return true;
  }
  NORVO_WIRE_INLINE uint32_t TakeBits() {
    uint32_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&bits, p_, 4);
    } else {
      for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(p_[i]) << (8 * i);
    }
    p_ += 4;
    return bits;
  }
  // A failed reader has nothing left to read, so every later read fails on its bounds check.
  bool Fail() {
    failed_ = true;
    end_ = p_;
    return false;
  }

  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  bool failed_ = false;
};

}  // namespace norvo
