#include "platform/matchmaking/match_store.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/matchmaking/memory_match_store.h"
#include "platform/matchmaking/redis_match_store.h"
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

MatchOutcome MatchStore::Create(const CreateMatchRequest& req, const std::string& owner, CreatedMatch& out,
                                double& wait) {
  StoredMatch m;
  m.info.name = req.name;
  m.info.max = req.size;
  m.info.isPrivate = !req.password.empty();
  m.advertised = req.advertised;
  if (m.info.isPrivate) m.password = secrets::HashPassword(req.password);
  const std::string token = secrets::NewToken();
  m.tokenHash = secrets::Sha256(token);
  m.join = {req.address, req.port};
  m.owner = owner;
  MatchOutcome outcome;
  do {
    m.info.id = secrets::NewMatchId();
    outcome = Insert(m, wait);
  } while (outcome == MatchOutcome::Taken);
  if (outcome != MatchOutcome::Ok) return outcome;
  out = {m.info.id, token};
  Log::Info("Match " + std::to_string(m.info.id) + " created" + (m.info.isPrivate ? " (private)" : ""));
  return outcome;
}

MatchOutcome MatchStore::Join(uint64_t id, std::string_view password, const std::string& from, JoinInfo& out,
                              double& wait) {
  const JoinTicket ticket = BeginJoin(id, from);
  wait = ticket.wait;
  if (ticket.outcome != MatchOutcome::Ok) return ticket.outcome;
  if (ticket.isPrivate) {
    // The guesses are held while the slow check runs, so that joins racing at one match, on any
    // instance, cannot spend more than the budget.
    if (password.size() > matchlimits::kPasswordBytes || !secrets::CheckPassword(ticket.password, password)) {
      return MatchOutcome::Forbidden;
    }
    RefundGuesses(id, from);
  }
  out = ticket.join;
  return MatchOutcome::Ok;
}

MatchOutcome MatchStore::Destroy(uint64_t id, const secrets::Digest& token) {
  const MatchOutcome outcome = Remove(id, token);
  if (outcome == MatchOutcome::Ok) Log::Info("Match " + std::to_string(id) + " destroyed");
  return outcome;
}

void MatchStore::LogExpired(uint64_t id) { Log::Info("Match " + std::to_string(id) + " expired"); }

bool ParseStoreUrl(std::string_view url, std::string& redisHost, uint16_t& redisPort) {
  redisHost.clear();
  redisPort = 0;
  if (url.empty() || url == "memory") return true;
  constexpr std::string_view kScheme = "redis://";
  if (url.substr(0, kScheme.size()) != kScheme) return false;
  return ParseHostPort(url.substr(kScheme.size()), redisHost, redisPort) && redisPort != 0;
}

std::unique_ptr<MatchStore> MakeMatchStore(std::string_view url, MatchStore::Clock clock, const StoreLimits& limits) {
  std::string host;
  uint16_t port = 0;
  if (!ParseStoreUrl(url, host, port)) throw std::invalid_argument("not a match store: " + std::string(url));
  if (host.empty()) return std::make_unique<MemoryMatchStore>(std::move(clock), limits);
  return std::make_unique<RedisMatchStore>(host, port, std::move(clock), limits);
}

}  // namespace norvo
