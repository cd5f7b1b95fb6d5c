#pragma once
// The match-making service: the HTTP/JSON API of docs/matchmaking.md over a MatchStore. It serves
// on its own threads between Start() and Stop(); the program norvo-matchmaker is a thin main
// around it and tests run it in-process on a free loopback port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/matchmaking/http_server.h"

namespace norvo {

// What one client may do, keyed by its remote address (the TCP peer, never a header it sends).
// Budgets are per minute and may be spent in one burst; past one the answer is 429 with
// Retry-After.
struct AbuseLimits {
  int guessesPerAddress = 20;  // failed joins (wrong password or no such match) from one address
  int guessesPerMatch = 60;    // wrong passwords at one match, from anywhere
  int createsPerAddress = 10;  // matches created from one address
  size_t matchesPerAddress = 20;  // live matches one address may hold at once
};

struct MatchmakingServerOptions {
  std::function<double()> clock;  // seconds; empty = the steady clock
  size_t maxMatches = 10000;      // more live matches than this and creation answers 503
  HttpLimits http;
  AbuseLimits abuse;
};

class MatchmakingServer {
 public:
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
