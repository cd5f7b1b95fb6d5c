/*
 * Decodes packed integers, float vectors and length-prefixed blocks from data_, advancing pos_ as
 * it reads. ReadString builds on ReadBlock, which reads a packed length and then takes that many
 * bytes, so a bad length ends the chain before any text is examined. ReadVec3 and ReadQuat fill a
 * local first, so `out` changes only when every component is finite.
 */
#include "platform/net/net_reader.h"

#include <cmath>

#include "platform/net/utf8.h"

namespace norvo {

bool NetReader::ReadPacked(uint64_t& out, int maxBytes) {
  if (failed_) return false;
  // Bits the last allowed byte may carry: 32 - 4*7 = 4 for uint32, 64 - 9*7 = 1 for uint64.
  const int lastBits = maxBytes == 5 ? 4 : 1;
  uint64_t v = 0;
  for (int i = 0; i < maxBytes; ++i) {
    if (pos_ >= size_) return Fail();
    const uint8_t b = data_[pos_++];
    if (i == maxBytes - 1 && (b >> lastBits) != 0) return Fail();  // does not fit
    // The lowest seven bits come first: bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
    v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
    if (b < 0x80) {
      // A zero final byte after others means a longer form than needed: one value, one encoding.
      if (i > 0 && b == 0) return Fail();
      out = v;
      return true;
    }
  }
  return Fail();
}

bool NetReader::ReadVec3(Vec3& out) {
  if (failed_ || size_ - pos_ < 12) return Fail();
  Vec3 v;
  v.x = TakeFloat();
  v.y = TakeFloat();
  v.z = TakeFloat();
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return Fail();
  out = v;
  return true;
}

bool NetReader::ReadQuat(Quat& out) {
  if (failed_ || size_ - pos_ < 16) return Fail();
  Quat q;
  q.x = TakeFloat();
  q.y = TakeFloat();
  q.z = TakeFloat();
  q.w = TakeFloat();
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    return Fail();
  }
  out = q;
  return true;
}

bool NetReader::ReadBlock(std::span<const uint8_t>& out, size_t maxBytes) {
  uint64_t n;
  if (!ReadPackedUInt64(n)) return false;
  // Both limits are tested before the cast to size_t, so a huge length cannot be narrowed into a
  // small one that passes.
  if (n > maxBytes || n > remaining()) return Fail();
  return ReadBytes(out, static_cast<size_t>(n));
}

bool NetReader::ReadString(std::string& out, size_t maxBytes) {
  std::span<const uint8_t> bytes;
  if (!ReadBlock(bytes, maxBytes)) return false;
  if (!utf8::IsValid(bytes.data(), bytes.size())) return Fail();
  out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

}  // namespace norvo
