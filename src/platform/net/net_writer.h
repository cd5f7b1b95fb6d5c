#pragma once
// NetWriter builds one message in the wire encodings of docs/protocol.md. It is bounded: a write
// that would pass the size limit, a string that is too long or not UTF-8, or a non-finite vector
// fails, appends nothing and leaves the writer failed (sticky) so a caller can check once at the
// end and not send a broken message. Clear() reuses the buffer, so a writer kept per peer does
// not allocate once warmed up.
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/wire.h"

namespace norvo {

class NetWriter {
 public:
  explicit NetWriter(size_t maxBytes = kMaxMessageBytes) : maxBytes_(maxBytes) {}

  void WritePackedUInt32(uint32_t v) { WritePackedUInt64(v); }
  void WritePackedUInt64(uint64_t v) {
    uint8_t* p = Grab(wire::PackedSize(v));
    if (!p) return;
    while (v >= 0x80) {
      *p++ = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    *p = static_cast<uint8_t>(v);
  }
  // A negative value travels as its 32-bit two's complement (five bytes).
  void WritePackedInt32(int32_t v) { WritePackedUInt32(static_cast<uint32_t>(v)); }
  void WriteNetId(NetId id) { WritePackedUInt32(id); }
  void WriteBool(bool v) {
    if (uint8_t* p = Grab(1)) *p = v ? 1 : 0;
  }
  // Four bytes, little-endian IEEE-754.
  void WriteFloat(float v) {
    if (uint8_t* p = Grab(4)) PutFloat(p, v);
  }
  // Fails for a non-finite component: no position or rotation is legitimately NaN or infinite.
  void WriteVec3(Vec3 v);
  void WriteQuat(Quat q);
  // Packed byte length, then the bytes. Fails when longer than `maxBytes` or not UTF-8.
  void WriteString(std::string_view s, size_t maxBytes = kDefaultMaxStringBytes);
  // Bytes as they are; the reader must know how many to take.
  void WriteBytes(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (uint8_t* p = Grab(bytes.size())) std::memcpy(p, bytes.data(), bytes.size());
  }
  // Packed length, then the bytes: a nested record the reader can bound or skip.
  void WriteBlock(std::span<const uint8_t> bytes) {
    if (failed_ || size_ + wire::PackedSize(bytes.size()) + bytes.size() > maxBytes_) return Fail();
    WritePackedUInt64(bytes.size());
    WriteBytes(bytes);
  }

  bool failed() const { return failed_; }
  size_t size() const { return size_; }
  std::span<const uint8_t> data() const { return {buffer_.data(), size_}; }
  void Clear() {
    size_ = 0;
    failed_ = false;
  }

 private:
  static void PutFloat(uint8_t* p, float v) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
  }
  // Room for `n` more bytes, or null (and failed) when the limit would be passed.
  uint8_t* Grab(size_t n) {
    if (failed_ || size_ + n > buffer_.size()) [[unlikely]] {
      if (!Grow(n)) return nullptr;
    }
    uint8_t* p = buffer_.data() + size_;
    size_ += n;
    return p;
  }
  bool Grow(size_t n);
  void Fail() { failed_ = true; }

  std::vector<uint8_t> buffer_;  // size() is the capacity in use; size_ the bytes written
  size_t size_ = 0;
  size_t maxBytes_;
  bool failed_ = false;
};

}  // namespace norvo
