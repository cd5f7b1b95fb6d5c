#pragma once
// The match-making service: the HTTP/JSON API of docs/matchmaking.md over a MatchStore. It serves
// on its own threads between Start() and Stop(); the program norvo-matchmaker is a thin main
// around it and tests run it in-process on a free loopback port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/matchmaking/http_server.h"
#include "platform/matchmaking/match_store.h"

namespace norvo {

struct MatchmakingServerOptions {
  std::function<double()> clock;  // seconds; empty = the store's own clock
  std::string store;              // "" or "memory", or "redis://HOST:PORT" (see ParseStoreUrl)
  StoreLimits limits;             // past a budget the answer is 429 with Retry-After
  HttpLimits http;
};

class MatchmakingServer {
 public:
  // Throws std::invalid_argument when `options.store` is no store's address.
  explicit MatchmakingServer(MatchmakingServerOptions options = {});
  ~MatchmakingServer();  // stops
  MatchmakingServer(const MatchmakingServer&) = delete;
  MatchmakingServer& operator=(const MatchmakingServer&) = delete;

  // Binds address:port (0 = a free port) and starts serving. False when the address cannot be
  // bound or the server already runs.
  bool Start(const std::string& address, uint16_t port);
  void Stop();
  uint16_t port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo
