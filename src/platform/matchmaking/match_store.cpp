/*
 * Holds the live matches in a map ordered by creation number, with side tables from id to that
 * number and from owner to live count, all guarded by one mutex and changed together. No timer
 * runs: each operation on the store first drops matches whose last beat is too old, so callers
 * never see a lapsed one. A host proves itself with the token handed out at creation, of which the
 * store keeps a digest. Password hashing and checking happen outside the lock.
 */
#include "platform/matchmaking/match_store.h"

#include <algorithm>
#include <cctype>

#include "platform/log/log.h"
#include "platform/net/utf8.h"

namespace norvo {

namespace {

// Validity is tested first, then single bytes. Multi-byte characters consist of bytes from 0x80
// up, so the byte test refuses only ASCII controls such as tab or newline.
bool IsPrintableText(std::string_view s) {
  if (!utf8::IsValid(s)) return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    // Without the cast, a signed char holding 0xC3, the first byte of "é", would be -61 and count
    // as a control.
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  });
}

// Checks characters, not form. The colon admits IPv6 such as "::1"; empty text passes too.
bool IsHostText(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
  });
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

// Returns the first problem found. Lengths count bytes: 21 three-byte characters (63 bytes) fit a
// 64-byte name, 22 do not. The texts spell the limits out, so they must change along with
// matchlimits.
std::string ValidateCreate(const CreateMatchRequest& req) {
  if (req.name.empty() || req.name.size() > matchlimits::kNameBytes || !IsPrintableText(req.name)) {
    return "name must be 1-64 bytes of printable UTF-8";
  }
  if (req.size < 1 || req.size > matchlimits::kMaxSize) return "size must be 1-64";
  if (req.password.size() > matchlimits::kPasswordBytes || !IsPrintableText(req.password)) {
    return "password must be at most 64 bytes of printable UTF-8";
  }
  if (req.address.size() > matchlimits::kAddressBytes || !IsHostText(req.address)) {
    return "address must be a host name or IP address";
  }
  if (req.port == 0) return "port must be 1-65535";
  return "";
}

std::string ValidateList(const ListMatchesRequest& req) {
  if (req.page < 0 || req.page > matchlimits::kMaxPage) return "page must be 0-100000";
  if (req.size < 1 || req.size > matchlimits::kMaxPageSize) return "size must be 1-100";
  if (req.filter.size() > matchlimits::kFilterBytes || !IsPrintableText(req.filter)) {
    return "filter must be at most 64 bytes of printable UTF-8";
  }
  return "";
}

MatchStore::MatchStore(Clock clock, size_t maxMatches, size_t maxPerOwner)
    : clock_(std::move(clock)), maxMatches_(maxMatches), maxPerOwner_(maxPerOwner) {}

// The side tables are updated from the record, so the record goes last. An owner's entry is
// removed at zero, which keeps held_ from growing with every owner ever seen.
void MatchStore::EraseLocked(std::map<uint64_t, Record>::iterator it) {
  byId_.erase(it->second.info.id);
  if (auto h = held_.find(it->second.owner); h != held_.end() && --h->second == 0) held_.erase(h);
  matches_.erase(it);
}

void MatchStore::ExpireLocked() {
  const double now = clock_();
  for (auto it = matches_.begin(); it != matches_.end();) {
    // Taken before the erase, which invalidates the iterator of the erased record only.
    auto next = std::next(it);
    if (now - it->second.lastBeat >= matchlimits::kExpirySeconds) {
      Log::Info("Match " + std::to_string(it->second.info.id) + " expired");
      EraseLocked(it);
    }
    it = next;
  }
}

MatchStore::Record* MatchStore::FindLocked(uint64_t id) {
  ExpireLocked();
  auto seq = byId_.find(id);
  // The pointer stays good until the record is erased, so callers use it only while they hold the
  // mutex.
  return seq == byId_.end() ? nullptr : &matches_.at(seq->second);
}

MatchOutcome MatchStore::Create(const CreateMatchRequest& req, const std::string& owner, CreatedMatch& out) {
  // Hash outside the lock: it is the slow part and needs nothing shared.
  Record r;
  r.info.name = req.name;
  r.info.max = req.size;
  r.info.isPrivate = !req.password.empty();
  r.advertised = req.advertised;
  if (r.info.isPrivate) r.password = secrets::HashPassword(req.password);
  const std::string token = secrets::NewToken();
  r.tokenHash = secrets::Sha256(token);
  r.join = {req.address, req.port};
  r.owner = owner;

  std::lock_guard lock(mutex_);
  // Expiring before the limit checks lets lapsed matches free their places.
  ExpireLocked();
  if (matches_.size() >= maxMatches_) return MatchOutcome::Full;
  if (auto h = held_.find(owner); h != held_.end() && h->second >= maxPerOwner_) return MatchOutcome::OwnerFull;
  // Counts as the first beat, giving a new host the full expiry time to send one.
  r.lastBeat = clock_();
  // The lock is held from this check until the id is in byId_, so no other Create() can take the
  // same id in between.
  do {
    r.info.id = secrets::NewMatchId();
  } while (byId_.count(r.info.id) != 0);
  out = {r.info.id, token};
  Log::Info("Match " + std::to_string(r.info.id) + " created" + (r.info.isPrivate ? " (private)" : ""));
  const uint64_t sequence = nextSequence_++;
  byId_.emplace(r.info.id, sequence);
  ++held_[owner];
  matches_.emplace(sequence, std::move(r));
  return MatchOutcome::Ok;
}

std::vector<MatchInfo> MatchStore::List(const ListMatchesRequest& req) {
  std::lock_guard lock(mutex_);
  ExpireLocked();
  std::vector<MatchInfo> out;
  // Pages count from 0, and only matches that pass the filters use up the skip: page 2 of size 20
  // passes over 40.
  size_t skip = static_cast<size_t>(req.page) * static_cast<size_t>(req.size);
  for (const auto& [sequence, r] : matches_) {
    if (!r.advertised || (r.info.isPrivate && !req.includePrivate)) continue;
    if (!req.filter.empty() && !ContainsNoCase(r.info.name, req.filter)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    out.push_back(r.info);
    if (out.size() == static_cast<size_t>(req.size)) break;
  }
  return out;
}

MatchOutcome MatchStore::Join(uint64_t id, std::string_view password, JoinInfo& out) {
  Record copy;
  {
    std::lock_guard lock(mutex_);
    Record* r = FindLocked(id);
    if (!r) return MatchOutcome::NotFound;
    // A copy, since another thread may erase the record once the lock is released.
    copy = *r;
  }
  // The slow check runs unlocked so that guessing at one match does not stall the others.
  if (copy.info.isPrivate && !secrets::CheckPassword(copy.password, password)) return MatchOutcome::Forbidden;
  out = copy.join;
  return MatchOutcome::Ok;
}

MatchOutcome MatchStore::Heartbeat(uint64_t id, std::string_view token, int current) {
  std::lock_guard lock(mutex_);
  Record* r = FindLocked(id);
  if (!r) return MatchOutcome::NotFound;
  if (!secrets::Equal(secrets::Sha256(token), r->tokenHash)) return MatchOutcome::Forbidden;
  // A full match is valid: with max 8, 8 is accepted and 9 is not. A refused beat leaves lastBeat
  // alone, so it does not prolong the match.
  if (current < 0 || current > r->info.max) return MatchOutcome::Invalid;
  r->info.current = current;
  r->lastBeat = clock_();
  return MatchOutcome::Ok;
}

MatchOutcome MatchStore::Destroy(uint64_t id, std::string_view token) {
  std::lock_guard lock(mutex_);
  Record* r = FindLocked(id);
  if (!r) return MatchOutcome::NotFound;
  if (!secrets::Equal(secrets::Sha256(token), r->tokenHash)) return MatchOutcome::Forbidden;
  // Leaves r dangling; the log line below uses id instead.
  EraseLocked(matches_.find(byId_.at(id)));
  Log::Info("Match " + std::to_string(id) + " destroyed");
  return MatchOutcome::Ok;
}

}  // namespace norvo
