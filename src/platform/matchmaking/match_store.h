#pragma once
// The match-making service's in-memory matches: create, list, join, heartbeat, destroy, and the
// expiry of matches whose host has gone quiet. Safe to call from the HTTP server's threads; the
// clock is injected so tests can move time. Requests are checked with ValidateCreate() etc.
// before they reach the store.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/matchmaking/matchmaking_types.h"
#include "platform/matchmaking/secrets.h"

namespace norvo {

enum class MatchOutcome { Ok, NotFound, Forbidden, Invalid, Full, OwnerFull };

// "" when the request may be stored, otherwise what is wrong with it (for the 400 answer).
std::string ValidateCreate(const CreateMatchRequest& req);
std::string ValidateList(const ListMatchesRequest& req);

class MatchStore {
 public:
  using Clock = std::function<double()>;  // seconds, never going back

  // `maxPerOwner`: live matches one owner (the address that created them) may hold.
  MatchStore(Clock clock, size_t maxMatches = 10000, size_t maxPerOwner = 20);

  // `req.address` must already be filled in. Full when the store holds maxMatches, OwnerFull
  // when `owner` already holds maxPerOwner. The id is random, so ids cannot be walked.
  MatchOutcome Create(const CreateMatchRequest& req, const std::string& owner, CreatedMatch& out);
  // Advertised matches in creation order, one page of them.
  std::vector<MatchInfo> List(const ListMatchesRequest& req);
  // Forbidden for a wrong password (a public match takes any).
  MatchOutcome Join(uint64_t id, std::string_view password, JoinInfo& out);
  // Invalid when `current` is outside 0..size.
  MatchOutcome Heartbeat(uint64_t id, std::string_view token, int current);
  MatchOutcome Destroy(uint64_t id, std::string_view token);

 private:
  struct Record {
    MatchInfo info;
    bool advertised = true;
    secrets::PasswordHash password;
    secrets::Digest tokenHash{};
    JoinInfo join;
    std::string owner;
    double lastBeat = 0;
  };
  // The live record of `id` after dropping expired ones, or null. Caller holds mutex_.
  Record* FindLocked(uint64_t id);
  void ExpireLocked();
  void EraseLocked(std::map<uint64_t, Record>::iterator it);

  Clock clock_;
  size_t maxMatches_;
  size_t maxPerOwner_;
  std::mutex mutex_;
  uint64_t nextSequence_ = 1;
  std::map<uint64_t, Record> matches_;            // by creation sequence, the order of the list
  std::unordered_map<uint64_t, uint64_t> byId_;   // match id -> its creation sequence
  std::unordered_map<std::string, size_t> held_;  // owner -> live matches
};

}  // namespace norvo
