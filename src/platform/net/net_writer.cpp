/*
 * Doubles the buffer or more, capped at maxBytes_, then rederives cur_ and limit_ because resize
 * may move the storage.
 */
#include "platform/net/net_writer.h"

#include <algorithm>

namespace norvo {

bool NetWriter::Grow(size_t n) {
  const size_t used = size();
  if (failed_ || n > maxBytes_ - used) {
    Fail();
    return false;
  }
  buffer_.resize(std::min(maxBytes_, std::max({used + n, buffer_.size() * 2, size_t{64}})));
  cur_ = buffer_.data() + used;
  limit_ = buffer_.data() + buffer_.size();
  return true;
}

}  // namespace norvo
