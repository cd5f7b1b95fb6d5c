#include "platform/matchmaking/memory_match_store.h"

#include <algorithm>
#include <cctype>
#include <chrono>

namespace norvo {

namespace {

bool ContainsNoCase(std::string_view text, std::string_view part) {
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::search(text.begin(), text.end(), part.begin(), part.end(),
                     [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MemoryMatchStore::MemoryMatchStore(Clock clock, const StoreLimits& limits)
    : clock_(clock ? std::move(clock) : SteadySeconds),
      limits_(limits),
      creates_(limits.createsPerAddress),
      guessesByAddress_(limits.guessesPerAddress),
      guessesByMatch_(limits.guessesPerMatch) {}

void MemoryMatchStore::EraseLocked(std::map<uint64_t, Record>::iterator it) {
  byId_.erase(it->second.match.info.id);
  if (auto h = held_.find(it->second.match.owner); h != held_.end() && --h->second == 0) held_.erase(h);
  matches_.erase(it);
}

void MemoryMatchStore::ExpireLocked(double now) {
  for (auto it = matches_.begin(); it != matches_.end();) {
    auto next = std::next(it);
    if (now - it->second.lastBeat >= matchlimits::kExpirySeconds) {
      LogExpired(it->second.match.info.id);
      EraseLocked(it);
    }
    it = next;
  }
}

MemoryMatchStore::Record* MemoryMatchStore::FindLocked(uint64_t id) {
  ExpireLocked(clock_());
  auto seq = byId_.find(id);
  return seq == byId_.end() ? nullptr : &matches_.at(seq->second);
}

MatchOutcome MemoryMatchStore::Insert(const StoredMatch& m, double& wait) {
  std::lock_guard lock(mutex_);
  const double now = clock_();
  ExpireLocked(now);
  if (byId_.count(m.info.id) != 0) return MatchOutcome::Taken;
  if ((wait = creates_.Take(m.owner, now)) > 0) return MatchOutcome::TooMany;
  if (matches_.size() >= limits_.maxMatches) return MatchOutcome::Full;
  if (auto h = held_.find(m.owner); h != held_.end() && h->second >= limits_.matchesPerAddress) {
    return MatchOutcome::OwnerFull;
  }
  const uint64_t sequence = nextSequence_++;
  byId_.emplace(m.info.id, sequence);
  ++held_[m.owner];
  matches_.emplace(sequence, Record{m, now});
  return MatchOutcome::Ok;
}

void MemoryMatchStore::ListOn(boost::asio::io_context&, const ListMatchesRequest& req, Listed done) { done(List(req)); }

std::vector<MatchInfo> MemoryMatchStore::List(const ListMatchesRequest& req) {
  std::lock_guard lock(mutex_);
  ExpireLocked(clock_());
  std::vector<MatchInfo> out;
  size_t skip = static_cast<size_t>(req.page) * static_cast<size_t>(req.size);
  for (const auto& [sequence, r] : matches_) {
    const StoredMatch& m = r.match;
    if (!m.advertised || (m.info.isPrivate && !req.includePrivate)) continue;
    if (!req.filter.empty() && !ContainsNoCase(m.info.name, req.filter)) continue;
    if (skip > 0) {
      --skip;
      continue;
    }
    out.push_back(m.info);
    if (out.size() == static_cast<size_t>(req.size)) break;
  }
  return out;
}

MatchStore::JoinTicket MemoryMatchStore::BeginJoin(uint64_t id, const std::string& from) {
  std::lock_guard lock(mutex_);
  const double now = clock_();
  const std::string matchKey = std::to_string(id);
  JoinTicket t;
  t.wait = std::max(guessesByAddress_.Wait(from, now), guessesByMatch_.Wait(matchKey, now));
  if (t.wait > 0) {
    t.outcome = MatchOutcome::TooMany;
    return t;
  }
  Record* r = FindLocked(id);
  if (!r) {
    guessesByAddress_.Spend(from, now);
    return t;
  }
  t.outcome = MatchOutcome::Ok;
  t.isPrivate = r->match.info.isPrivate;
  t.password = r->match.password;
  t.join = r->match.join;
  if (t.isPrivate) {
    guessesByAddress_.Spend(from, now);
    guessesByMatch_.Spend(matchKey, now);
  }
  return t;
}

void MemoryMatchStore::RefundGuesses(uint64_t id, const std::string& from) {
  std::lock_guard lock(mutex_);
  const double now = clock_();
  guessesByAddress_.Refund(from, now);
  guessesByMatch_.Refund(std::to_string(id), now);
}

MatchOutcome MemoryMatchStore::Heartbeat(uint64_t id, const secrets::Digest& token, int current) {
  std::lock_guard lock(mutex_);
  Record* r = FindLocked(id);
  if (!r) return MatchOutcome::NotFound;
  if (!secrets::Equal(token, r->match.tokenHash)) return MatchOutcome::Forbidden;
  if (current < 0 || current > r->match.info.max) return MatchOutcome::Invalid;
  r->match.info.current = current;
  r->lastBeat = clock_();
  return MatchOutcome::Ok;
}

MatchOutcome MemoryMatchStore::Remove(uint64_t id, const secrets::Digest& token) {
  std::lock_guard lock(mutex_);
  Record* r = FindLocked(id);
  if (!r) return MatchOutcome::NotFound;
  if (!secrets::Equal(token, r->match.tokenHash)) return MatchOutcome::Forbidden;
  EraseLocked(matches_.find(byId_.at(id)));
  return MatchOutcome::Ok;
}

}  // namespace norvo
