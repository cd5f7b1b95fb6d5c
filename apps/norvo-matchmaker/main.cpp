// norvo-matchmaker: the online match-making service. Serves until SIGINT or SIGTERM.
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "platform/matchmaking/matchmaking_server.h"
#include "platform/matchmaking/matchmaking_types.h"

namespace {

constexpr const char* kUsage =
    "usage: norvo-matchmaker [--listen ADDR:PORT] [--store memory|redis://HOST:PORT] [limits]\n"
    "  --listen ADDR:PORT           address to serve HTTP on (default 127.0.0.1:8899; port 0 picks a free one)\n"
    "  --store memory|redis://HOST:PORT\n"
    "                               where matches are kept: this process (default), or a Redis server that\n"
    "                               any number of instances share\n"
    "limits (defaults in brackets):\n"
    "  --max-matches N              live matches in all [10000]\n"
    "  --matches-per-address N      live matches one address may hold [20]\n"
    "  --creates-per-address N      matches one address may create per minute [10]\n"
    "  --guesses-per-address N      failed joins one address may make per minute [20]\n"
    "  --guesses-per-match N        wrong passwords one match takes per minute [60]\n"
    "  --max-connections N          open connections in all [10000]\n"
    "  --connections-per-address N  open connections from one address [64]\n"
    "  --request-timeout SECONDS    time for a whole request to arrive [5]\n"
    "  --idle-timeout SECONDS       time a connection may wait between requests [10]\n"
    "  --max-header-bytes N         request line and headers [8192]\n"
    "  --max-body-bytes N           request body [4096]\n"
    "  --io-threads N               threads serving the sockets [2]\n"
    "  --workers N                  threads answering requests [4]\n";

// One numeric flag of the command line. Both bounds are inclusive, and value points at the field
// to fill, which must outlive the setting. T has to be the field's exact type, because it also
// picks the number format that ParseInto accepts.
template <typename T>
struct Setting {
  const char* flag;
  T* value;
  T min;
  T max;
};
using AnySetting = std::variant<Setting<size_t>, Setting<int>, Setting<double>>;

// A whole-text number within the setting's range, or false.
template <typename T>
bool ParseInto(const Setting<T>& s, const char* text) {
  T v{};
  const char* end = text + std::strlen(text);
  // from_chars stops at the first character it cannot use, so "12x" leaves stop at the x and fails
  // the comparison with end. For the unsigned settings a minus sign is no number at all, so "-1"
  // fails instead of wrapping to a huge value. The target is written only after these checks, so a
  // refused text leaves the default in place.
  auto [stop, ec] = std::from_chars(text, end, v);
  if (ec != std::errc() || stop != end || *text == '\0' || v < s.min || v > s.max) return false;
  *s.value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:8899";
  norvo::MatchmakingServerOptions options;
  norvo::HttpLimits& http = options.http;
  norvo::StoreLimits& limits = options.limits;
  const AnySetting settings[] = {
      Setting<size_t>{"--max-matches", &limits.maxMatches, 1, 1000000},
      Setting<size_t>{"--matches-per-address", &limits.matchesPerAddress, 1, 1000000},
      Setting<int>{"--creates-per-address", &limits.createsPerAddress, 1, 1000000},
      Setting<int>{"--guesses-per-address", &limits.guessesPerAddress, 1, 1000000},
      Setting<int>{"--guesses-per-match", &limits.guessesPerMatch, 1, 1000000},
      Setting<size_t>{"--max-connections", &http.maxConnections, 1, 1000000},
      Setting<size_t>{"--connections-per-address", &http.connectionsPerAddress, 1, 1000000},
      Setting<double>{"--request-timeout", &http.requestSeconds, 0.01, 3600},
      Setting<double>{"--idle-timeout", &http.idleSeconds, 0.01, 3600},
      Setting<size_t>{"--max-header-bytes", &http.headerBytes, 256, 1 << 20},
      Setting<size_t>{"--max-body-bytes", &http.bodyBytes, 1, 1 << 20},
      Setting<int>{"--io-threads", &http.ioThreads, 1, 256},
      Setting<int>{"--workers", &http.workerThreads, 1, 256},
  };
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    std::string* text = nullptr;
    if (value && std::strcmp(argv[i], "--listen") == 0) text = &listen;
    if (value && std::strcmp(argv[i], "--store") == 0) text = &options.store;
    bool known = text != nullptr;
    bool valid = known;
    if (text) *text = value;
    for (const AnySetting& s : settings) {
      std::visit(
          [&](const auto& setting) {
            if (!value || std::strcmp(argv[i], setting.flag) != 0) return;
            known = true;
            valid = ParseInto(setting, value);
          },
          s);
    }
    if (!known) {
      std::fprintf(stderr, "norvo-matchmaker: unknown or incomplete option \"%s\"\n%s", argv[i], kUsage);
      return 2;
    }
    if (!valid) {
      std::fprintf(stderr, "norvo-matchmaker: %s does not take \"%s\"\n%s", argv[i], value, kUsage);
      return 2;
    }
    ++i;
  }
  std::string host;
  uint16_t port = 0;
  if (!norvo::ParseHostPort(listen, host, port)) {
    std::fprintf(stderr, "norvo-matchmaker: --listen wants ADDR:PORT, got \"%s\"\n", listen.c_str());
    return 2;
  }

  std::string redisHost;
  uint16_t redisPort = 0;
  if (!norvo::ParseStoreUrl(options.store, redisHost, redisPort)) {
    std::fprintf(stderr, "norvo-matchmaker: --store wants memory or redis://HOST:PORT, got \"%s\"\n%s",
                 options.store.c_str(), kUsage);
    return 2;
  }

  // Block the stop signals before the server's threads start, so only sigwait() below sees them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  norvo::MatchmakingServer server(options);
  if (!server.Start(host, port)) return 1;
  // Scripts and tests read the bound port from this line.
  std::printf("norvo-matchmaker listening on %s:%u\n", host.c_str(), static_cast<unsigned>(server.port()));
  std::fflush(stdout);

  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
