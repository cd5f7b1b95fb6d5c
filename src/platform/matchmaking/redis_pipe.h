#pragma once
// One connection to Redis per I/O thread of the HTTP server, driven by that thread's own event
// loop, so a request that needs Redis waits without holding a thread. Commands asked during one
// pass of the loop leave in one write, and Redis answers them in order, so many requests cost
// Redis one read and one write. A command not answered within a second, a broken connection or a
// reply that is not Redis' protocol ends the connection and every command on it as unanswered; a
// new connection (0.5 s to connect) is tried at most every 100 ms, and commands asked between
// tries end unanswered at once, so an instance without Redis answers at once too.
//
// A pipe belongs to one io_context and is used only on the thread that runs it; it lives until
// the io_context ends, and its callbacks are dropped, not called, then.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/matchmaking/redis_connections.h"

namespace boost::asio {
class io_context;
}

namespace norvo {

class RedisPipe {
 public:
  // Called on the pipe's thread with Redis' reply (an error reply included), or nullopt when the
  // command got none; it may or may not have run then.
  using Done = std::function<void(std::optional<RedisValue>)>;

  // The pipe to host:port of the thread that runs `io`, opened on first use.
  static RedisPipe& Of(boost::asio::io_context& io, const std::string& host, uint16_t port);

  virtual ~RedisPipe() = default;
  virtual void Command(const std::vector<std::string>& args, Done done) = 0;
  // For a command that only reads: callers that ask for the same one before it is written share
  // it, so Redis sees one such read per turn of the loop, and every caller still gets a reply
  // Redis made after it asked.
  virtual void SharedRead(const std::vector<std::string>& args, Done done) = 0;
};

}  // namespace norvo
