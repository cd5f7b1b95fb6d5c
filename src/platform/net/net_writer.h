#pragma once
// NetWriter builds one message in the wire encodings of docs/protocol.md. It is bounded: a write
// that would pass the size limit, a string that is too long or not UTF-8, or a non-finite vector
// fails, appends nothing and leaves the writer failed (sticky) so a caller can check once at the
// end and not send a broken message. Clear() reuses the buffer, so a writer kept per peer does
// not allocate once warmed up. Writes are inline: every synchronised variable goes through here.
#include <bit>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/utf8.h"
#include "platform/net/wire.h"

namespace norvo {

class NetWriter {
 public:
  explicit NetWriter(size_t maxBytes = kMaxMessageBytes) : maxBytes_(maxBytes) {}

  NORVO_WIRE_INLINE void WritePackedUInt32(uint32_t v) { WritePackedUInt64(v); }
  NORVO_WIRE_INLINE void WritePackedUInt64(uint64_t v) {
    // With room for the longest form the length falls out of the writing; only near the end of
    // the buffer (or the limit, or once failed) is it worked out first.
    if (limit_ - cur_ >= 10) [[likely]] {
      cur_ += PutPacked(cur_, v);
    } else if (uint8_t* p = Grab(wire::PackedSize(v))) {
      PutPacked(p, v);
    }
  }
  // A negative value travels as its 32-bit two's complement (five bytes).
  NORVO_WIRE_INLINE void WritePackedInt32(int32_t v) { WritePackedUInt32(static_cast<uint32_t>(v)); }
  NORVO_WIRE_INLINE void WriteNetId(NetId id) { WritePackedUInt32(id); }
  NORVO_WIRE_INLINE void WriteBool(bool v) {
    if (uint8_t* p = Grab(1)) *p = v ? 1 : 0;
  }
  // Four bytes, little-endian IEEE-754.
  NORVO_WIRE_INLINE void WriteFloat(float v) {
    if (uint8_t* p = Grab(4)) PutBits(p, std::bit_cast<uint32_t>(v));
  }
  // An angle in degrees as two bytes: the nearest step of 1/182 degree of the angle taken into
  // [-180, 180), as a little-endian signed 16-bit count. Fails when not finite, like a vector.
  NORVO_WIRE_INLINE void WriteAngle(float degrees) {
    if (!std::isfinite(degrees)) return Fail();
    const float turns = degrees / 360.0f + 0.5f;
    const float wrapped = (turns - std::floor(turns)) * 360.0f - 180.0f;  // [-180, 180]
    // +180 rounds to 32768 steps, which wraps to -32768: the same direction.
    const auto steps = static_cast<uint16_t>(std::lround(wrapped * wire::kAngleStepsPerDegree));
    if (uint8_t* p = Grab(2)) {
      p[0] = static_cast<uint8_t>(steps);
      p[1] = static_cast<uint8_t>(steps >> 8);
    }
  }
  // Fails for a non-finite component: no position or rotation is legitimately NaN or infinite.
  NORVO_WIRE_INLINE void WriteVec3(Vec3 v) { WriteFinite<3>({v.x, v.y, v.z}); }
  void WriteQuat(Quat q) { WriteFinite<4>({q.x, q.y, q.z, q.w}); }
  // Packed byte length, then the bytes. Fails when longer than `maxBytes` or not UTF-8.
  NORVO_WIRE_INLINE void WriteString(std::string_view s, size_t maxBytes = kDefaultMaxStringBytes) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
    if (s.size() > maxBytes || !utf8::IsValid(bytes, s.size())) return Fail();
    WriteBlock({bytes, s.size()});
  }
  // Bytes as they are; the reader must know how many to take.
  void WriteBytes(std::span<const uint8_t> bytes) {
    if (uint8_t* p = Grab(bytes.size()); p && !bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  }
  // Packed length, then the bytes: a nested record the reader can bound or skip.
  NORVO_WIRE_INLINE void WriteBlock(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    uint8_t* p;
    if (static_cast<size_t>(limit_ - cur_) >= n + 10) [[likely]] {  // n is far below SIZE_MAX - 10
      p = cur_ + PutPacked(cur_, n);
      cur_ = p + n;
    } else {
      const size_t head = wire::PackedSize(n);
      p = Grab(head + n);
      if (!p) return;
      p += PutPacked(p, n);
    }
    if (n != 0) std::memcpy(p, bytes.data(), n);
  }

  bool failed() const { return failed_; }
  size_t size() const { return static_cast<size_t>(cur_ - buffer_.data()); }
  std::span<const uint8_t> data() const { return {buffer_.data(), size()}; }
  void Clear() {
    cur_ = buffer_.data();
    limit_ = cur_ + buffer_.size();
    failed_ = false;
  }

 private:
  // Writes the LEB128 form of `v` at `p`; returns its length.
  NORVO_WIRE_INLINE static size_t PutPacked(uint8_t* p, uint64_t v) {
    uint8_t* start = p;
    while (v >= 0x80) {
      *p++ = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p++ = static_cast<uint8_t>(v);
    return static_cast<size_t>(p - start);
  }
  NORVO_WIRE_INLINE static void PutBits(uint8_t* p, uint32_t bits) {
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &bits, 4);
    } else {
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
    }
  }
  template <int N>
  NORVO_WIRE_INLINE void WriteFinite(const float (&v)[N]) {
    uint32_t bits[N];
    bool finite = true;
    for (int i = 0; i < N; ++i) {
      bits[i] = std::bit_cast<uint32_t>(v[i]);
      finite &= wire::IsFiniteBits(bits[i]);
    }
    if (!finite) return Fail();
    if (uint8_t* p = Grab(4 * N)) {
      for (int i = 0; i < N; ++i) PutBits(p + 4 * i, bits[i]);
    }
  }
  // Room for `n` more bytes, or null (and failed) when the limit would be passed. A failed writer
  // has no room, so this one comparison also keeps it failed.
  NORVO_WIRE_INLINE uint8_t* Grab(size_t n) {
    if (n > static_cast<size_t>(limit_ - cur_)) [[unlikely]] {
      if (!Grow(n)) return nullptr;
    }
    uint8_t* p = cur_;
    cur_ += n;
    return p;
  }
  bool Grow(size_t n);
  void Fail() {
    failed_ = true;
    limit_ = cur_;
  }

  // Plain pointers rather than sizes: each write then touches two members, as hand-written
  // code would.
  std::vector<uint8_t> buffer_;
  uint8_t* cur_ = nullptr;    // next byte to write
  uint8_t* limit_ = nullptr;  // end of the room usable without growing; cur_ once failed
  size_t maxBytes_;
  bool failed_ = false;
};

}  // namespace norvo
