#include "platform/net/net_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/net/utf8.h"

namespace norvo {

bool NetWriter::Grow(size_t n) {
  if (failed_) return false;
  if (size_ + n > maxBytes_) {
    Fail();
    return false;
  }
  buffer_.resize(std::min(maxBytes_, std::max({size_ + n, buffer_.size() * 2, size_t{64}})));
  return true;
}

void NetWriter::WriteVec3(Vec3 v) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return Fail();
  if (uint8_t* p = Grab(12)) {
    PutFloat(p, v.x);
    PutFloat(p + 4, v.y);
    PutFloat(p + 8, v.z);
  }
}

void NetWriter::WriteQuat(Quat q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    return Fail();
  }
  if (uint8_t* p = Grab(16)) {
    PutFloat(p, q.x);
    PutFloat(p + 4, q.y);
    PutFloat(p + 8, q.z);
    PutFloat(p + 12, q.w);
  }
}

void NetWriter::WriteString(std::string_view s, size_t maxBytes) {
  if (s.size() > maxBytes || !utf8::IsValid(s)) return Fail();
  WriteBlock({reinterpret_cast<const uint8_t*>(s.data()), s.size()});
}

}  // namespace norvo
