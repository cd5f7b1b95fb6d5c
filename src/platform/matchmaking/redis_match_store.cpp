#include "platform/matchmaking/redis_match_store.h"

#include <openssl/evp.h>

#include "platform/matchmaking/redis_pipe.h"

#include <charconv>
#include <chrono>
#include <limits>
#include <cstdio>

namespace norvo {

namespace {

// One script for every operation, picked by ARGV[1]; ARGV[2] is the time (negative: ask Redis),
// ARGV[3] the expiry. Every call first forgets the matches whose host has been quiet too long and
// answers {expired ids, outcome, ...}.
constexpr const char* kScript = R"lua(
local P = 'norvo:mm:'
local ORDER, BEATS, SEQ, VERSION = P .. 'order', P .. 'beats', P .. 'seq', P .. 'version'
local op = ARGV[1]
local now = tonumber(ARGV[2])
if now < 0 then
  local t = redis.call('TIME')
  now = tonumber(t[1]) + tonumber(t[2]) / 1e6
end

local function match_key(id) return P .. 'm:' .. id end
local function held_key(owner) return P .. 'held:' .. owner end

local function forget(id)
  local k = match_key(id)
  local owner = redis.call('HGET', k, 'owner')
  redis.call('DEL', k)
  redis.call('ZREM', ORDER, id)
  redis.call('ZREM', BEATS, id)
  if owner and redis.call('DECR', held_key(owner)) <= 0 then redis.call('DEL', held_key(owner)) end
end

local EXPIRY = tonumber(ARGV[3])
local dead = redis.call('ZRANGEBYSCORE', BEATS, '-inf', now - EXPIRY)
for _, id in ipairs(dead) do forget(id) end
-- Whatever a listing shows changes the version, so instances may keep a listing while it holds.
-- A Redis that lost its data starts again from its clock in microseconds, never from a version
-- an instance may still remember.
local function changed()
  if redis.call('EXISTS', VERSION) == 0 then
    local t = redis.call('TIME')
    redis.call('SET', VERSION, t[1] .. string.format('%06d', tonumber(t[2])))
  end
  redis.call('INCR', VERSION)
end
if #dead > 0 then changed() end

-- A budget of `cap` actions a minute that refills evenly, kept as the actions left at a time;
-- Redis drops it once it would be full again, as it then limits nothing.
local function budget(kind, key, cap)
  local k = P .. 'budget:' .. kind .. ':' .. key
  local b = redis.call('HMGET', k, 'a', 't')
  local a = cap
  if b[1] then a = math.min(cap, tonumber(b[1]) + (now - tonumber(b[2])) * cap / 60) end
  return k, a
end
local function wait_for(a, cap)
  if a >= 1 then return 0 end
  return (1 - a) * 60 / cap
end
local function set_budget(k, a, cap)
  redis.call('HSET', k, 'a', a, 't', now)
  redis.call('PEXPIRE', k, math.ceil((cap - a) * 60000 / cap) + 1000)
end

-- Digests compared in time that does not depend on where they differ.
local function same(a, b)
  if #a ~= #b then return false end
  local d = 0
  for i = 1, #a do d = bit.bor(d, bit.bxor(string.byte(a, i), string.byte(b, i))) end
  return d == 0
end

if op == 'create' then
  local id, owner, cap = ARGV[4], ARGV[5], tonumber(ARGV[6])
  if redis.call('EXISTS', match_key(id)) == 1 then return {dead, 'taken'} end
  local k, a = budget('create', owner, cap)
  local w = wait_for(a, cap)
  if w > 0 then return {dead, 'toomany', tostring(w)} end
  set_budget(k, a - 1, cap)
  if redis.call('ZCARD', ORDER) >= tonumber(ARGV[7]) then return {dead, 'full'} end
  if tonumber(redis.call('GET', held_key(owner)) or '0') >= tonumber(ARGV[8]) then return {dead, 'ownerfull'} end
  redis.call('HSET', match_key(id), 'name', ARGV[9], 'max', ARGV[10], 'cur', 0, 'priv', ARGV[11], 'adv', ARGV[12],
             'salt', ARGV[13], 'hash', ARGV[14], 'token', ARGV[15], 'addr', ARGV[16], 'port', ARGV[17], 'owner', owner)
  redis.call('ZADD', ORDER, redis.call('INCR', SEQ), id)
  redis.call('ZADD', BEATS, now, id)
  redis.call('INCR', held_key(owner))
  changed()
  return {dead, 'ok'}
elseif op == 'list' then
  local size = tonumber(ARGV[5])
  local skip = tonumber(ARGV[4]) * size
  local private, filter = ARGV[6] == '1', string.lower(ARGV[7])
  local out = {}
  for _, id in ipairs(redis.call('ZRANGE', ORDER, 0, -1)) do
    local m = redis.call('HMGET', match_key(id), 'name', 'cur', 'max', 'priv', 'adv')
    if m[5] == '1' and (private or m[4] == '0') and
       (filter == '' or string.find(string.lower(m[1]), filter, 1, true)) then
      if skip > 0 then
        skip = skip - 1
      else
        for _, v in ipairs({id, m[1], m[2], m[3], m[4]}) do out[#out + 1] = v end
        if #out == size * 5 then break end
      end
    end
  end
  -- The listing holds until the version changes or its oldest match expires.
  local first = redis.call('ZRANGE', BEATS, 0, 0, 'WITHSCORES')
  local holds = '-1'
  if first[2] then holds = tostring(tonumber(first[2]) + EXPIRY - now) end
  return {dead, 'ok', out, redis.call('GET', VERSION) or '0', holds}
elseif op == 'join' then
  local id, acap, mcap = ARGV[4], tonumber(ARGV[6]), tonumber(ARGV[7])
  local ak, aa = budget('guess', ARGV[5], acap)
  local mk, ma = budget('match', id, mcap)
  local w = math.max(wait_for(aa, acap), wait_for(ma, mcap))
  if w > 0 then return {dead, 'toomany', tostring(w)} end
  local m = redis.call('HMGET', match_key(id), 'priv', 'salt', 'hash', 'addr', 'port')
  if not m[1] then
    set_budget(ak, aa - 1, acap)
    return {dead, 'notfound'}
  end
  if m[1] == '1' then
    set_budget(ak, aa - 1, acap)
    set_budget(mk, ma - 1, mcap)
  end
  return {dead, 'ok', m[1], m[2], m[3], m[4], m[5]}
elseif op == 'refund' then
  local acap, mcap = tonumber(ARGV[6]), tonumber(ARGV[7])
  local ak, aa = budget('guess', ARGV[5], acap)
  local mk, ma = budget('match', ARGV[4], mcap)
  set_budget(ak, math.min(acap, aa + 1), acap)
  set_budget(mk, math.min(mcap, ma + 1), mcap)
  return {dead, 'ok'}
elseif op == 'beat' then
  local k = match_key(ARGV[4])
  local m = redis.call('HMGET', k, 'token', 'max')
  if not m[1] then return {dead, 'notfound'} end
  if not same(m[1], ARGV[5]) then return {dead, 'forbidden'} end
  local current = tonumber(ARGV[6])
  if current < 0 or current > tonumber(m[2]) then return {dead, 'invalid'} end
  redis.call('HSET', k, 'cur', current)
  redis.call('ZADD', BEATS, now, ARGV[4])
  changed()
  return {dead, 'ok'}
elseif op == 'destroy' then
  local token = redis.call('HGET', match_key(ARGV[4]), 'token')
  if not token then return {dead, 'notfound'} end
  if not same(token, ARGV[5]) then return {dead, 'forbidden'} end
  forget(ARGV[4])
  changed()
  return {dead, 'ok'}
end
return redis.error_reply('unknown match store operation')
)lua";

template <size_t N>
bool FromHex(std::string_view hex, std::array<uint8_t, N>& out) {
  if (hex.size() != 2 * N) return false;
  for (size_t i = 0; i < N; ++i) {
    auto [end, ec] = std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, out[i], 16);
    if (ec != std::errc() || end != hex.data() + 2 * i + 2) return false;
  }
  return true;
}

std::string ScriptSha() {
  uint8_t digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(kScript, std::char_traits<char>::length(kScript), digest, &n, EVP_sha1(), nullptr);
  return secrets::ToHex(digest, n);
}

constexpr const char* kVersionKey = "norvo:mm:version";
constexpr size_t kMaxListings = 256;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

template <typename T>
T ToNumber(const RedisValue& v) {
  T out{};
  auto [end, ec] = std::from_chars(v.text.data(), v.text.data() + v.text.size(), out);
  if (v.kind != RedisValue::Kind::Text || ec != std::errc() || end != v.text.data() + v.text.size()) {
    throw StoreUnavailable("match store holds something it did not write");
  }
  return out;
}

double ToSeconds(const RedisValue& v) {
  try {
    return std::stod(v.text);
  } catch (const std::exception&) {
    throw StoreUnavailable("match store answered nonsense");
  }
}

// A Redis that restarted has forgotten the script; EVAL with its text teaches it again.
bool IsNoScript(const RedisValue& reply) {
  return reply.kind == RedisValue::Kind::Error && reply.text.rfind("NOSCRIPT", 0) == 0;
}
std::vector<std::string> Teaching(std::vector<std::string> evalsha) {
  evalsha[0] = "EVAL";
  evalsha[1] = kScript;
  return evalsha;
}

}  // namespace

RedisMatchStore::RedisMatchStore(std::string host, uint16_t port, Clock clock, const StoreLimits& limits)
    : host_(host), port_(port), redis_(std::move(host), port), clock_(std::move(clock)), limits_(limits) {}

std::vector<std::string> RedisMatchStore::ScriptCall(const char* op, std::vector<std::string> args) const {
  static const std::string sha = ScriptSha();
  args.insert(args.begin(), {"EVALSHA", sha, "0", op, clock_ ? Number(clock_()) : "-1",
                             Number(matchlimits::kExpirySeconds)});
  return args;
}

MatchOutcome RedisMatchStore::Run(const char* op, std::vector<std::string> args, std::vector<RedisValue>* rest) {
  std::vector<std::string> call = ScriptCall(op, std::move(args));
  RedisValue reply = redis_.Command(call);
  if (IsNoScript(reply)) reply = redis_.Command(Teaching(std::move(call)));
  return Interpret(reply, rest);
}

MatchOutcome RedisMatchStore::Interpret(const RedisValue& reply, std::vector<RedisValue>* rest) {
  if (reply.kind != RedisValue::Kind::Array || reply.items.size() < 2 ||
      reply.items[0].kind != RedisValue::Kind::Array) {
    throw StoreUnavailable("match store answered: " + reply.text);
  }
  for (const RedisValue& id : reply.items[0].items) LogExpired(ToNumber<uint64_t>(id));
  const std::string& outcome = reply.items[1].text;
  if (rest) rest->assign(reply.items.begin() + 2, reply.items.end());
  static const std::pair<const char*, MatchOutcome> kOutcomes[] = {
      {"ok", MatchOutcome::Ok},           {"notfound", MatchOutcome::NotFound}, {"forbidden", MatchOutcome::Forbidden},
      {"invalid", MatchOutcome::Invalid}, {"full", MatchOutcome::Full},         {"ownerfull", MatchOutcome::OwnerFull},
      {"toomany", MatchOutcome::TooMany}, {"taken", MatchOutcome::Taken},
  };
  for (const auto& [name, value] : kOutcomes) {
    if (outcome == name) return value;
  }
  throw StoreUnavailable("match store answered: " + outcome);
}

MatchOutcome RedisMatchStore::Insert(const StoredMatch& m, double& wait) {
  std::vector<RedisValue> rest;
  const MatchOutcome outcome =
      Run("create",
          {std::to_string(m.info.id), m.owner, std::to_string(limits_.createsPerAddress),
           std::to_string(limits_.maxMatches), std::to_string(limits_.matchesPerAddress), m.info.name,
           std::to_string(m.info.max), m.info.isPrivate ? "1" : "0", m.advertised ? "1" : "0",
           secrets::ToHex(m.password.salt.data(), m.password.salt.size()), secrets::ToHex(m.password.hash.data(), m.password.hash.size()),
           secrets::ToHex(m.tokenHash.data(), m.tokenHash.size()), m.join.address, std::to_string(m.join.port)},
          &rest);
  if (outcome == MatchOutcome::TooMany && !rest.empty()) wait = ToSeconds(rest[0]);
  return outcome;
}

double RedisMatchStore::LocalNow() const { return clock_ ? clock_() : SteadySeconds(); }

std::optional<std::vector<MatchInfo>> RedisMatchStore::Kept(const ListingKey& key, const std::string& version) {
  std::lock_guard lock(listingsMutex_);
  if (auto it = listings_.find(key);
      it != listings_.end() && it->second.version == version && LocalNow() < it->second.validUntil) {
    return it->second.matches;
  }
  return std::nullopt;
}

std::vector<MatchInfo> RedisMatchStore::Keep(ListingKey key, double askedAt, const std::vector<RedisValue>& rest) {
  if (rest.size() < 3) throw StoreUnavailable("match store answered a short listing");
  Listing listing;
  listing.version = rest[1].text;
  const double holds = ToSeconds(rest[2]);
  listing.validUntil = holds < 0 ? std::numeric_limits<double>::infinity() : askedAt + holds;
  listing.matches = ToMatches(rest[0].items);
  std::lock_guard lock(listingsMutex_);
  // Filters are the clients' own text: keep a bounded number of listings.
  if (listings_.size() >= kMaxListings) listings_.clear();
  listings_[std::move(key)] = listing;
  return listing.matches;
}

void RedisMatchStore::ListOn(boost::asio::io_context& loop, const ListMatchesRequest& req, Listed done) {
  // Listing is what players do most; a GET of the version is far cheaper for Redis than the
  // script, so an unchanged listing is answered from what this instance last read.
  RedisPipe& pipe = RedisPipe::Of(loop, host_, port_);
  ListingKey key{req.page, req.size, req.includePrivate, req.filter};
  pipe.SharedRead({"GET", kVersionKey}, [this, &pipe, key = std::move(key), done = std::move(done)](
                                            std::optional<RedisValue> version) {
    redis_.NoteReachable(version.has_value());
    if (!version || version->kind == RedisValue::Kind::Error) return done(std::nullopt);
    if (auto kept = Kept(key, version->kind == RedisValue::Kind::Text ? version->text : "0")) return done(std::move(kept));
    const auto& [page, size, includePrivate, filter] = key;
    std::vector<std::string> call =
        ScriptCall("list", {std::to_string(page), std::to_string(size), includePrivate ? "1" : "0", filter});
    auto finish = [this, key, askedAt = LocalNow(), done](std::optional<RedisValue> reply) {
      redis_.NoteReachable(reply.has_value());
      std::optional<std::vector<MatchInfo>> matches;
      try {
        std::vector<RedisValue> rest;
        if (reply) {
          Interpret(*reply, &rest);
          matches = Keep(key, askedAt, rest);
        }
      } catch (const StoreUnavailable&) {
      }
      done(std::move(matches));
    };
    pipe.Command(call, [&pipe, call, finish](std::optional<RedisValue> reply) {
      if (reply && IsNoScript(*reply)) return pipe.Command(Teaching(call), finish);
      finish(std::move(reply));
    });
  });
}

std::vector<MatchInfo> RedisMatchStore::ToMatches(const std::vector<RedisValue>& fields) {
  std::vector<MatchInfo> out;
  for (size_t i = 0; i + 5 <= fields.size(); i += 5) {
    MatchInfo m;
    m.id = ToNumber<uint64_t>(fields[i]);
    m.name = fields[i + 1].text;
    m.current = ToNumber<int>(fields[i + 2]);
    m.max = ToNumber<int>(fields[i + 3]);
    m.isPrivate = fields[i + 4].text == "1";
    out.push_back(std::move(m));
  }
  return out;
}

MatchStore::JoinTicket RedisMatchStore::BeginJoin(uint64_t id, const std::string& from) {
  std::vector<RedisValue> rest;
  JoinTicket t;
  t.outcome = Run("join", {std::to_string(id), from, std::to_string(limits_.guessesPerAddress),
                           std::to_string(limits_.guessesPerMatch)},
                  &rest);
  if (t.outcome == MatchOutcome::TooMany && !rest.empty()) t.wait = ToSeconds(rest[0]);
  if (t.outcome != MatchOutcome::Ok) return t;
  if (rest.size() < 5) throw StoreUnavailable("match store answered a short join");
  t.isPrivate = rest[0].text == "1";
  if (t.isPrivate && (!FromHex(rest[1].text, t.password.salt) || !FromHex(rest[2].text, t.password.hash))) {
    throw StoreUnavailable("match store holds a broken password hash");
  }
  t.join = {rest[3].text, ToNumber<uint16_t>(rest[4])};
  return t;
}

void RedisMatchStore::RefundGuesses(uint64_t id, const std::string& from) {
  Run("refund", {std::to_string(id), from, std::to_string(limits_.guessesPerAddress),
                 std::to_string(limits_.guessesPerMatch)});
}

MatchOutcome RedisMatchStore::Heartbeat(uint64_t id, const secrets::Digest& token, int current) {
  return Run("beat", {std::to_string(id), secrets::ToHex(token.data(), token.size()), std::to_string(current)});
}

MatchOutcome RedisMatchStore::Remove(uint64_t id, const secrets::Digest& token) {
  return Run("destroy", {std::to_string(id), secrets::ToHex(token.data(), token.size())});
}

}  // namespace norvo
