#include "platform/matchmaking/rate_limit.h"

#include <algorithm>

namespace norvo {

RateLimit::RateLimit(int perMinute) : capacity_(perMinute), perSecond_(perMinute / 60.0) {}

RateLimit::Bucket& RateLimit::RefilledLocked(const std::string& key, double now) {
  auto [it, added] = buckets_.try_emplace(key, Bucket{capacity_, now});
  Bucket& b = it->second;
  if (!added) {
    // At 20 a minute an empty bucket has one action again after 3 seconds.
    b.actions = std::min(capacity_, b.actions + (now - b.at) * perSecond_);
    b.at = now;
  }
  return b;
}

double RateLimit::WaitLocked(const Bucket& b) const {
  if (b.actions >= 1) return 0;
  if (perSecond_ <= 0) return 60;  // a budget of none: nothing is ever allowed
  return (1 - b.actions) / perSecond_;
}

double RateLimit::Wait(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  return WaitLocked(RefilledLocked(key, now));
}

void RateLimit::Spend(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  // May go below zero: at 20 a minute, -1 means a wait of 6 seconds.
  RefilledLocked(key, now).actions -= 1;
  ForgetFullLocked(now);
}

double RateLimit::Take(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  Bucket& b = RefilledLocked(key, now);
  const double wait = WaitLocked(b);
  if (wait == 0) b.actions -= 1;
  // Comes last because it may erase the bucket that b refers to.
  ForgetFullLocked(now);
  return wait;
}

void RateLimit::Refund(const std::string& key, double now) {
  std::lock_guard lock(mutex_);
  Bucket& b = RefilledLocked(key, now);
  b.actions = std::min(capacity_, b.actions + 1);
}

void RateLimit::ForgetFullLocked(double now) {
  if (buckets_.size() < sweepAt_) return;
  for (auto it = buckets_.begin(); it != buckets_.end();) {
    const Bucket& b = it->second;
    it = b.actions + (now - b.at) * perSecond_ >= capacity_ ? buckets_.erase(it) : std::next(it);
  }
  // Doubling the threshold keeps full sweeps rare as the map grows.
  sweepAt_ = std::max<size_t>(1024, buckets_.size() * 2);
}

}  // namespace norvo
