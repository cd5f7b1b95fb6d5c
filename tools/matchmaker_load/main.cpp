// norvo-matchmaker-load: measures running norvo-matchmaker instances as many clients see them
// (client i asks the i-th target of the list, round robin; hostile connections go to the first). Clients
// list matches as fast as they are answered, over one kept-alive connection each or a fresh
// connection per request, optionally while hostile connections sit idle or trickle their headers
// (reopened whenever the service drops them). Every client asks from an address of its own in
// 127.0.0.0/8, so the service's per-address limits see many clients, not one. Prints JSON.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
  std::string host = "127.0.0.1";
  uint16_t port = 8899;
};

struct Options {
  std::vector<Target> targets = {Target{}};
  int clients = 50;
  double seconds = 10;
  bool keepAlive = true;
  int idle = 0;            // connections that never send
  int slow = 0;            // connections sending one header byte per `slowInterval`
  double slowInterval = 3;
  int hostilePerAddress = 10;  // hostile connections sharing one source address
};

// 127.a.b.c for index i within the block 127.`block`.0.0.
in_addr SourceAddress(int block, int i) {
  in_addr a{};
  a.s_addr = htonl((127u << 24) | (static_cast<uint32_t>(block) << 16) | static_cast<uint32_t>(i + 1));
  return a;
}

int Connect(const Target& to, in_addr from) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr = from;
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(to.port);
  inet_pton(AF_INET, to.host.c_str(), &remote.sin_addr);
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends `request` and reads one whole answer; false on any failure or a status other than 200.
bool Exchange(int fd, const std::string& request, std::string& pending) {
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return false;
  char buffer[8192];
  size_t headEnd;
  while ((headEnd = pending.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
  }
  const bool ok = pending.compare(0, 12, "HTTP/1.1 200") == 0;
  size_t length = 0;
  if (const size_t at = pending.find("Content-Length: "); at != std::string::npos && at < headEnd) {
    length = std::stoul(pending.substr(at + 16));
  }
  while (pending.size() < headEnd + 4 + length) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
  }
  pending.erase(0, headEnd + 4 + length);
  return ok;
}

struct ClientResult {
  std::vector<double> latencies;  // seconds
  int errors = 0;
};

void RunClient(const Options& o, int index, Clock::time_point end, ClientResult& out) {
  const std::string request = std::string("GET /v1/matches?size=20 HTTP/1.1\r\nHost: load\r\n") +
                              (o.keepAlive ? "" : "Connection: close\r\n") + "\r\n";
  const in_addr from = SourceAddress(2, index);
  const Target& to = o.targets[static_cast<size_t>(index) % o.targets.size()];
  int fd = -1;
  std::string pending;
  while (Clock::now() < end) {
    const auto start = Clock::now();
    if (fd < 0) {
      fd = Connect(to, from);
      pending.clear();
    }
    const bool ok = fd >= 0 && Exchange(fd, request, pending);
    if (ok) out.latencies.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    else ++out.errors;
    if (!ok || !o.keepAlive) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }
  if (fd >= 0) close(fd);
}

// Keeps `idle` + `slow` hostile connections open until `stop`, reopening dropped ones.
void RunHostile(const Options& o, const std::atomic<bool>& stop, std::atomic<int>& opened) {
  const std::string head = "GET /v1/matches HTTP/1.1\r\nHost: slow\r\nX-Padding: " + std::string(4096, 'x');
  struct Hostile {
    int fd = -1;
    bool slow = false;
    size_t sent = 0;
    in_addr from{};
  };
  std::vector<Hostile> conns(static_cast<size_t>(o.idle + o.slow));
  for (size_t i = 0; i < conns.size(); ++i) {
    conns[i].slow = static_cast<int>(i) >= o.idle;
    conns[i].from = SourceAddress(1, static_cast<int>(i) / o.hostilePerAddress);
  }
  auto nextTrickle = Clock::now();
  while (!stop) {
    for (Hostile& h : conns) {
      if (h.fd >= 0) continue;
      h.fd = Connect(o.targets[0], h.from);
      h.sent = 0;
      if (h.fd >= 0) ++opened;
    }
    if (Clock::now() >= nextTrickle) {
      for (Hostile& h : conns) {
        if (h.slow && h.fd >= 0 && send(h.fd, head.data() + h.sent % head.size(), 1, MSG_NOSIGNAL) == 1) ++h.sent;
      }
      nextTrickle += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.slowInterval));
    }
    std::vector<pollfd> fds;
    for (const Hostile& h : conns) fds.push_back({h.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    for (size_t i = 0; i < conns.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[512];
      if (recv(conns[i].fd, buffer, sizeof buffer, 0) <= 0) {  // dropped by the service: come back
        close(conns[i].fd);
        conns[i].fd = -1;
      }
    }
  }
  for (Hostile& h : conns) {
    if (h.fd >= 0) close(h.fd);
  }
}

bool ParseArgs(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* v = argv[i + 1];
    if (flag == "--target") {
      o.targets.clear();
      std::string list = v;
      for (size_t start = 0; start <= list.size();) {
        const size_t comma = std::min(list.find(',', start), list.size());
        const std::string t = list.substr(start, comma - start);
        const size_t colon = t.rfind(':');
        if (colon == std::string::npos) return false;
        o.targets.push_back({t.substr(0, colon), static_cast<uint16_t>(std::stoi(t.substr(colon + 1)))});
        start = comma + 1;
      }
    } else if (flag == "--clients") {
      o.clients = std::stoi(v);
    } else if (flag == "--seconds") {
      o.seconds = std::stod(v);
    } else if (flag == "--mode") {
      if (std::strcmp(v, "keepalive") != 0 && std::strcmp(v, "fresh") != 0) return false;
      o.keepAlive = std::strcmp(v, "keepalive") == 0;
    } else if (flag == "--idle") {
      o.idle = std::stoi(v);
    } else if (flag == "--slow") {
      o.slow = std::stoi(v);
    } else if (flag == "--slow-interval") {
      o.slowInterval = std::stod(v);
    } else if (flag == "--hostile-per-address") {
      o.hostilePerAddress = std::max(1, std::stoi(v));
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && o.clients > 0 && o.seconds > 0;
}

double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, static_cast<size_t>(p * static_cast<double>(sorted.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  try {
    if (!ParseArgs(argc, argv, o)) throw std::invalid_argument("usage");
  } catch (const std::exception&) {
    std::fputs(
        "usage: norvo-matchmaker-load [--target HOST:PORT[,HOST:PORT...]] [--clients N] [--seconds S] [--mode keepalive|fresh]\n"
        "                             [--idle N] [--slow N] [--slow-interval S] [--hostile-per-address N]\n",
        stderr);
    return 2;
  }
  rlimit lim{};
  getrlimit(RLIMIT_NOFILE, &lim);
  lim.rlim_cur = lim.rlim_max;
  setrlimit(RLIMIT_NOFILE, &lim);

  std::atomic<bool> stopHostile{false};
  std::atomic<int> hostileOpened{0};
  std::thread hostile;
  if (o.idle + o.slow > 0) {
    hostile = std::thread(RunHostile, std::cref(o), std::cref(stopHostile), std::ref(hostileOpened));
    // Let them all connect (and the slow ones start trickling) before measuring.
    while (hostileOpened < o.idle + o.slow) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  std::vector<ClientResult> results(static_cast<size_t>(o.clients));
  std::vector<std::thread> clients;
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
  for (int i = 0; i < o.clients; ++i) {
    clients.emplace_back(RunClient, std::cref(o), i, end, std::ref(results[static_cast<size_t>(i)]));
  }
  for (std::thread& t : clients) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stopHostile = true;
  if (hostile.joinable()) hostile.join();

  std::vector<double> all;
  int errors = 0;
  for (const ClientResult& r : results) {
    all.insert(all.end(), r.latencies.begin(), r.latencies.end());
    errors += r.errors;
  }
  std::sort(all.begin(), all.end());
  std::printf(
      "{\"mode\": \"%s\", \"clients\": %d, \"seconds\": %.1f, \"idle\": %d, \"slow\": %d, \"requests\": %zu, "
      "\"errors\": %d, \"requests_per_second\": %.0f, \"p50_ms\": %.2f, \"p99_ms\": %.2f, \"max_ms\": %.2f, "
      "\"hostile_connections_opened\": %d}\n",
      o.keepAlive ? "keepalive" : "fresh", o.clients, elapsed, o.idle, o.slow, all.size(), errors,
      static_cast<double>(all.size()) / elapsed, Percentile(all, 0.5) * 1e3, Percentile(all, 0.99) * 1e3,
      all.empty() ? 0.0 : all.back() * 1e3, hostileOpened.load());
  return 0;
}
