// norvo-matchmaker: the online match-making service. Serves until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/matchmaking/matchmaking_server.h"
#include "platform/matchmaking/matchmaking_types.h"

namespace {

constexpr const char* kUsage =
    "usage: norvo-matchmaker [--listen ADDR:PORT]\n"
    "  --listen ADDR:PORT  address to serve HTTP on (default 127.0.0.1:8899; port 0 picks a free one)\n";

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:8899";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--listen") == 0 && i + 1 < argc) {
      listen = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "norvo-matchmaker: unknown or incomplete option \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
  }
  std::string host;
  uint16_t port = 0;
  if (!norvo::ParseHostPort(listen, host, port)) {
    std::fprintf(stderr, "norvo-matchmaker: --listen wants ADDR:PORT, got \"%s\"\n", listen.c_str());
    return 2;
  }

  // Block the stop signals before the server's threads start, so only sigwait() below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  norvo::MatchmakingServer server;
  if (!server.Start(host, port)) return 1;
  // Scripts and tests read the bound port from this line.
  std::printf("norvo-matchmaker listening on %s:%u\n", host.c_str(), static_cast<unsigned>(server.port()));
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
