#include "platform/matchmaking/redis_connections.h"

#include <hiredis/hiredis.h>

#include "platform/log/log.h"
#include "platform/matchmaking/match_store.h"

namespace norvo {

namespace {

// Loopback or a nearby machine answers well inside these; past them Redis counts as gone.
constexpr timeval kConnectTimeout{0, 500'000};
constexpr timeval kCommandTimeout{1, 0};
constexpr auto kRetryPause = std::chrono::milliseconds(100);

}  // namespace

RedisValue ToRedisValue(const redisReply& r) {
  RedisValue v;
  switch (r.type) {
    case REDIS_REPLY_INTEGER:
      v.kind = RedisValue::Kind::Integer;
      v.integer = r.integer;
      break;
    case REDIS_REPLY_STRING:
    case REDIS_REPLY_STATUS:
      v.kind = RedisValue::Kind::Text;
      v.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_ERROR:
      v.kind = RedisValue::Kind::Error;
      v.text.assign(r.str, r.len);
      break;
    case REDIS_REPLY_ARRAY:
      v.kind = RedisValue::Kind::Array;
      for (size_t i = 0; i < r.elements; ++i) v.items.push_back(ToRedisValue(*r.element[i]));
      break;
    default:
      break;
  }
  return v;
}

RedisConnections::RedisConnections(std::string host, uint16_t port) : host_(std::move(host)), port_(port) {}

RedisConnections::~RedisConnections() { DropIdle(); }

void RedisConnections::DropIdle() {
  std::vector<redisContext*> idle;
  {
    std::lock_guard lock(mutex_);
    idle.swap(idle_);
  }
  for (redisContext* c : idle) redisFree(c);
}

void RedisConnections::NoteReachable(bool reachable) {
  if (reachable_.exchange(reachable) == reachable) return;
  const std::string where = host_ + ":" + std::to_string(port_);
  if (reachable) Log::Info("Match store at " + where + " is reachable again");
  else Log::Error("Match store at " + where + " cannot be reached; answering 503 until it is back");
}

redisContext* RedisConnections::Acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      redisContext* c = idle_.back();
      idle_.pop_back();
      return c;
    }
    if (std::chrono::steady_clock::now() < retryAt_) throw StoreUnavailable("match store unavailable");
  }
  redisContext* c = redisConnectWithTimeout(host_.c_str(), port_, kConnectTimeout);
  if (!c || c->err || redisSetTimeout(c, kCommandTimeout) != REDIS_OK) {
    if (c) redisFree(c);
    {
      std::lock_guard lock(mutex_);
      retryAt_ = std::chrono::steady_clock::now() + kRetryPause;
    }
    NoteReachable(false);
    throw StoreUnavailable("match store unavailable");
  }
  return c;
}

void RedisConnections::Release(redisContext* c) {
  std::lock_guard lock(mutex_);
  idle_.push_back(c);
}

RedisValue RedisConnections::Command(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lengths;
  for (const std::string& a : args) {
    argv.push_back(a.data());
    lengths.push_back(a.size());
  }
  redisContext* c = Acquire();
  auto* reply = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(), lengths.data()));
  if (!reply) {
    redisFree(c);
    DropIdle();
    NoteReachable(false);
    throw StoreUnavailable("match store unavailable");
  }
  RedisValue value = ToRedisValue(*reply);
  freeReplyObject(reply);
  Release(c);
  NoteReachable(true);
  return value;
}

}  // namespace norvo
