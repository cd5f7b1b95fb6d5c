#pragma once
// The match store that several instances share: matches, hashes of passwords and tokens, the
// time of each match's last heartbeat, the per-minute budgets and the creation order all live in
// one Redis server. Each operation is one Lua script, which Redis runs alone, so instances
// racing at the same match see it change in one step, and a match is expired by exactly one of
// them. The keys start with "norvo:mm:"; what they hold is in docs/matchmaking.md. A listing is
// kept by the instance while Redis says nothing it shows has changed.
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/matchmaking/match_store.h"
#include "platform/matchmaking/redis_connections.h"

namespace norvo {

class RedisMatchStore : public MatchStore {
 public:
  // `clock` empty: Redis' own clock, so that every instance agrees on the time.
  RedisMatchStore(std::string host, uint16_t port, Clock clock, const StoreLimits& limits);

  bool Waits() const override { return true; }
  // Through the pipe of `loop`'s thread: a read of the version, shared with the other listings
  // asked there meanwhile, and the list script only when the version moved.
  void ListOn(boost::asio::io_context& loop, const ListMatchesRequest& req, Listed done) override;
  MatchOutcome Heartbeat(uint64_t id, const secrets::Digest& token, int current) override;

 protected:
  MatchOutcome Insert(const StoredMatch& m, double& wait) override;
  JoinTicket BeginJoin(uint64_t id, const std::string& from) override;
  void RefundGuesses(uint64_t id, const std::string& from) override;
  MatchOutcome Remove(uint64_t id, const secrets::Digest& token) override;

 private:
  // The script's answer to `op` and `args`, after logging the matches it expired first: its
  // outcome, and what follows the outcome in `rest`. Throws StoreUnavailable.
  MatchOutcome Run(const char* op, std::vector<std::string> args, std::vector<RedisValue>* rest = nullptr);
  // The command that runs the script for `op`, and what its reply says (as Run).
  std::vector<std::string> ScriptCall(const char* op, std::vector<std::string> args) const;
  MatchOutcome Interpret(const RedisValue& reply, std::vector<RedisValue>* rest);

  static std::vector<MatchInfo> ToMatches(const std::vector<RedisValue>& fields);
  // The store's clock, or this machine's steady one: only differences of it are used.
  double LocalNow() const;

  // A listing as last read, good while Redis' version of the matches is `version` and until
  // its oldest match could expire.
  using ListingKey = std::tuple<int, int, bool, std::string>;  // page, size, private, filter
  struct Listing {
    std::string version;
    double validUntil = 0;  // LocalNow() seconds
    std::vector<MatchInfo> matches;
  };
  // The listing kept for `key`, when it is still good at `version`.
  std::optional<std::vector<MatchInfo>> Kept(const ListingKey& key, const std::string& version);
  // Keeps what the list script asked at `askedAt` answered (`rest`) and returns its matches.
  std::vector<MatchInfo> Keep(ListingKey key, double askedAt, const std::vector<RedisValue>& rest);

  const std::string host_;
  const uint16_t port_;
  RedisConnections redis_;
  Clock clock_;
  StoreLimits limits_;
  std::mutex listingsMutex_;
  std::map<ListingKey, Listing> listings_;
};

}  // namespace norvo
