#pragma once
// NetReader reads one received message in the wire encodings of docs/protocol.md. It never reads
// past its end: a read that runs short, a varint that overflows or is not in its shortest form,
// a string above its limit or not UTF-8, or a non-finite vector returns false, leaves `out`
// unchanged and marks the reader failed; every later read then fails too, so a decoder may
// check once at the end. A failed message is dropped whole by the caller.
#include <bit>
#include <span>
#include <string>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "platform/net/wire.h"

namespace norvo {

class NetReader {
 public:
  explicit NetReader(std::span<const uint8_t> bytes) : data_(bytes.data()), size_(bytes.size()) {}

  bool ReadPackedUInt32(uint32_t& out) {
    if (pos_ < size_ && data_[pos_] < 0x80 && !failed_) [[likely]] {
      out = data_[pos_++];
      return true;
    }
    uint64_t v;
    if (!ReadPacked(v, 5)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool ReadPackedUInt64(uint64_t& out) {
    if (pos_ < size_ && data_[pos_] < 0x80 && !failed_) [[likely]] {
      out = data_[pos_++];
      return true;
    }
    return ReadPacked(out, 10);
  }
  bool ReadPackedInt32(int32_t& out) {
    uint32_t v;
    if (!ReadPackedUInt32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool ReadNetId(NetId& out) { return ReadPackedUInt32(out); }
  // Only 0 and 1 are booleans; any other byte is a malformed message.
  bool ReadBool(bool& out) {
    if (failed_ || pos_ >= size_ || data_[pos_] > 1) return Fail();
    out = data_[pos_++] != 0;
    return true;
  }
  // Any bit pattern, NaN included: range checks belong to whoever uses the value.
  bool ReadFloat(float& out) {
    if (failed_ || size_ - pos_ < 4) return Fail();
    out = TakeFloat();
    return true;
  }
  bool ReadVec3(Vec3& out);
  bool ReadQuat(Quat& out);
  bool ReadString(std::string& out, size_t maxBytes = kDefaultMaxStringBytes);
  // A view of the next `n` bytes, valid while the message buffer lives.
  bool ReadBytes(std::span<const uint8_t>& out, size_t n) {
    if (failed_ || size_ - pos_ < n) return Fail();
    out = {data_ + pos_, n};
    pos_ += n;
    return true;
  }
  // A length-prefixed block of at most `maxBytes`, as a view into the message.
  bool ReadBlock(std::span<const uint8_t>& out, size_t maxBytes = kMaxMessageBytes);
  // The bytes not read yet, consumed (a trailing argument list, a nested payload).
  std::span<const uint8_t> ReadRest() {
    std::span<const uint8_t> rest{data_ + pos_, failed_ ? 0 : size_ - pos_};
    pos_ = size_;
    return rest;
  }

  bool failed() const { return failed_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  // Every byte read and nothing failed: what a fixed-layout body must end with.
  bool Finished() const { return !failed_ && pos_ == size_; }

 private:
  bool ReadPacked(uint64_t& out, int maxBytes);
  float TakeFloat() {
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return std::bit_cast<float>(bits);
  }
  bool Fail() {
    failed_ = true;
    return false;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace norvo
