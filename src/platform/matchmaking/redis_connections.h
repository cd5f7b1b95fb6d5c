#pragma once
// Connections to one Redis server, shared by the service's worker threads: each command takes an
// idle connection or opens one, so threads never wait on each other's round trips. When Redis
// cannot be reached every command throws StoreUnavailable at once (a new connection is tried at
// most every 100 ms), and service resumes by itself once it is back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

namespace norvo {

// One reply of Redis.
struct RedisValue {
  enum class Kind { Nil, Integer, Text, Array, Error };
  Kind kind = Kind::Nil;
  long long integer = 0;
  std::string text;  // Text, and the message of an Error
  std::vector<RedisValue> items;
};

RedisValue ToRedisValue(const redisReply& reply);

class RedisConnections {
 public:
  RedisConnections(std::string host, uint16_t port);
  ~RedisConnections();
  RedisConnections(const RedisConnections&) = delete;
  RedisConnections& operator=(const RedisConnections&) = delete;

  // Runs one command (an error reply is returned, not thrown). Throws StoreUnavailable when
  // Redis cannot be reached or the connection fails; the command may or may not have run then.
  RedisValue Command(const std::vector<std::string>& args);

  // What commands sent another way learnt of Redis: an outage is logged once, and its end.
  void NoteReachable(bool reachable);

 private:
  redisContext* Acquire();
  void Release(redisContext* c);
  // After a broken connection the idle ones are most likely broken too (Redis went away).
  void DropIdle();

  std::string host_;
  uint16_t port_;
  std::mutex mutex_;
  std::vector<redisContext*> idle_;
  std::chrono::steady_clock::time_point retryAt_{};
  std::atomic<bool> reachable_{true};  // what was last logged
};

}  // namespace norvo
