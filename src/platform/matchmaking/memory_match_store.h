#pragma once
// The match store of a single instance: matches and budgets in this process's memory, behind one
// lock. A restart forgets them; hosts create theirs again.
#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/matchmaking/match_store.h"
#include "platform/matchmaking/rate_limit.h"

namespace norvo {

class MemoryMatchStore : public MatchStore {
 public:
  // `clock` empty: the steady clock.
  MemoryMatchStore(Clock clock, const StoreLimits& limits);

  bool Waits() const override { return false; }
  // At once: a look-up under the lock.
  void ListOn(boost::asio::io_context& loop, const ListMatchesRequest& req, Listed done) override;
  MatchOutcome Heartbeat(uint64_t id, const secrets::Digest& token, int current) override;

 protected:
  MatchOutcome Insert(const StoredMatch& m, double& wait) override;
  JoinTicket BeginJoin(uint64_t id, const std::string& from) override;
  void RefundGuesses(uint64_t id, const std::string& from) override;
  MatchOutcome Remove(uint64_t id, const secrets::Digest& token) override;

 private:
  struct Record {
    StoredMatch match;
    double lastBeat = 0;
  };
  std::vector<MatchInfo> List(const ListMatchesRequest& req);
  // The live record of `id` after dropping expired ones, or null. Caller holds mutex_.
  Record* FindLocked(uint64_t id);
  void ExpireLocked(double now);
  void EraseLocked(std::map<uint64_t, Record>::iterator it);

  Clock clock_;
  StoreLimits limits_;
  std::mutex mutex_;
  RateLimit creates_;
  RateLimit guessesByAddress_;
  RateLimit guessesByMatch_;
  uint64_t nextSequence_ = 1;
  std::map<uint64_t, Record> matches_;            // by creation sequence, the order of the list
  std::unordered_map<uint64_t, uint64_t> byId_;   // match id -> its creation sequence
  std::unordered_map<std::string, size_t> held_;  // owner -> live matches
};

}  // namespace norvo
