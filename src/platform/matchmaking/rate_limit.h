#pragma once
// Per-key budgets of the match-making service (password guesses per address and per match,
// creates per address): a bucket of `perMinute` actions that refills evenly over a minute, so a
// burst of that size is allowed and then one action every 60/perMinute seconds. Thread-safe;
// time comes from the caller so the service's injected clock drives it.
#include <mutex>
#include <string>
#include <unordered_map>

namespace norvo {

class RateLimit {
 public:
  explicit RateLimit(int perMinute);

  // Seconds until `key` has an action left; 0 when it has one now.
  double Wait(const std::string& key, double now);
  // Uses one action of `key` (the caller has checked Wait() or accepts the debt).
  void Spend(const std::string& key, double now);
  // Wait(), and when it is 0 also Spend(), as one step.
  double Take(const std::string& key, double now);
  // Gives back one action of `key` spent earlier, up to the budget.
  void Refund(const std::string& key, double now);

 private:
  struct Bucket {
    double actions = 0;
    double at = 0;
  };
  // `key`'s bucket refilled up to `now`. Caller holds mutex_.
  Bucket& RefilledLocked(const std::string& key, double now);
  double WaitLocked(const Bucket& b) const;
  // Forgets the buckets that are full again: they limit nothing, and keeping them would let a
  // client that makes up keys grow the map without end.
  void ForgetFullLocked(double now);

  double capacity_;
  double perSecond_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  size_t sweepAt_ = 1024;
};

}  // namespace norvo
