#pragma once
// Where the match-making service keeps its matches and its per-address budgets: in this process
// (MemoryMatchStore) or in Redis, shared by any number of instances (RedisMatchStore). Every
// operation is one step as far as other callers see, whichever instance they run in: two
// creates for the last free slot give one match, a match expires once, a guess is spent once.
// The slow parts (password hashing, making secrets) run here in the base, outside any lock or
// script, so the stores only keep and compare. Requests are checked with ValidateCreate() etc.
// before they reach a store.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/matchmaking/matchmaking_types.h"
#include "platform/matchmaking/secrets.h"

namespace boost::asio {
class io_context;
}

namespace norvo {

enum class MatchOutcome {
  Ok,
  NotFound,
  Forbidden,
  Invalid,   // heartbeat: `current` outside 0..size
  Full,      // the store holds maxMatches
  OwnerFull, // the asking address holds matchesPerAddress
  TooMany,   // a per-minute budget is spent; `wait` says for how long
  Taken,     // a new match's id is in use already (nothing was spent); the base draws another
};

// "" when the request may be stored, otherwise what is wrong with it (for the 400 answer).
std::string ValidateCreate(const CreateMatchRequest& req);
std::string ValidateList(const ListMatchesRequest& req);

// Thrown by a store that cannot reach where it keeps its matches; the service answers 503.
class StoreUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What one client may do, keyed by its remote address (the TCP peer, never a header it sends).
// Budgets are per minute and may be spent in one burst.
struct StoreLimits {
  size_t maxMatches = 10000;      // live matches in all
  size_t matchesPerAddress = 20;  // live matches one address may hold at once
  int createsPerAddress = 10;     // matches created from one address
  int guessesPerAddress = 20;     // failed joins (wrong password or no such match) from one address
  int guessesPerMatch = 60;       // wrong passwords at one match, from anywhere
};

// A match as a store keeps it: secrets only as hashes.
struct StoredMatch {
  MatchInfo info;
  bool advertised = true;
  secrets::PasswordHash password;  // only for a private match
  secrets::Digest tokenHash{};
  JoinInfo join;
  std::string owner;  // the address that created it
};

class MatchStore {
 public:
  using Clock = std::function<double()>;  // seconds, never going back

  virtual ~MatchStore() = default;

  // True when Heartbeat and Destroy may wait on another server, not just on a lock.
  virtual bool Waits() const = 0;

  // `req.address` must already be filled in; `owner` is the asking address. Spends one of the
  // owner's creates, then TooMany (with `wait`), Full or OwnerFull, or Ok with a random id.
  MatchOutcome Create(const CreateMatchRequest& req, const std::string& owner, CreatedMatch& out, double& wait);
  // Called with the matches, or nullopt when the store cannot be reached.
  using Listed = std::function<void(std::optional<std::vector<MatchInfo>>)>;
  // Advertised matches in creation order, one page of them, for a caller on the thread that runs
  // `loop`: `done` is called on that thread, which the store never blocks on another server.
  virtual void ListOn(boost::asio::io_context& loop, const ListMatchesRequest& req, Listed done) = 0;
  // TooMany (with `wait`) when `from` or the match has no guess left, checked first; NotFound
  // (costs `from` a guess); Forbidden for a wrong password (costs `from` and the match one each;
  // a public match takes any).
  MatchOutcome Join(uint64_t id, std::string_view password, const std::string& from, JoinInfo& out, double& wait);
  // Invalid when `current` is outside 0..size.
  virtual MatchOutcome Heartbeat(uint64_t id, const secrets::Digest& token, int current) = 0;
  MatchOutcome Destroy(uint64_t id, const secrets::Digest& token);

 protected:
  // What a join learns before the password is checked.
  struct JoinTicket {
    MatchOutcome outcome = MatchOutcome::NotFound;  // Ok, NotFound or TooMany
    double wait = 0;
    bool isPrivate = false;  // when Ok: a guess of `from` and of the match is held until Refund
    secrets::PasswordHash password;
    JoinInfo join;
  };

  // Stores `m` unless its id is Taken; otherwise as Create().
  virtual MatchOutcome Insert(const StoredMatch& m, double& wait) = 0;
  virtual JoinTicket BeginJoin(uint64_t id, const std::string& from) = 0;
  // Gives back the guesses a private match's BeginJoin held, when the password was right.
  virtual void RefundGuesses(uint64_t id, const std::string& from) = 0;
  virtual MatchOutcome Remove(uint64_t id, const secrets::Digest& token) = 0;

  static void LogExpired(uint64_t id);
};

// "" or "memory" for the in-process store, "redis://HOST:PORT" for Redis; false otherwise.
bool ParseStoreUrl(std::string_view url, std::string& redisHost, uint16_t& redisPort);
// The store `url` names (it must parse). `clock` empty: the steady clock in memory, Redis' own
// clock on Redis, so that instances on several machines agree on when a match expires.
std::unique_ptr<MatchStore> MakeMatchStore(std::string_view url, MatchStore::Clock clock, const StoreLimits& limits);

}  // namespace norvo
