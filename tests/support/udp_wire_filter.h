#pragma once
// A bad network between UDP peers on loopback, for tests of the real transport: clients send to
// the filter's port instead of the server's, and the filter passes every datagram on after a
// delay with jitter (which reorders them), or loses it, each direction on its own terms. One
// back socket per client keeps the clients apart at the server. All chance comes from the seed;
// the timing is the machine's, so runs differ a little.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "free_port.h"

namespace norvo::testing {

class UdpWireFilter {
 public:
  struct Direction {
    double loss = 0;  // chance that a datagram is lost
    int delayMs = 0;  // one way
    int jitterMs = 0;  // extra delay, uniform in [0, jitterMs]
  };

  UdpWireFilter(uint16_t serverPort, Direction toServer, Direction toClient, uint64_t seed)
      : server_(LoopbackAddress(serverPort)), toServer_(toServer), toClient_(toClient), rng_(seed) {
    front_ = Bound();
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(front_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~UdpWireFilter() {
    stop_ = true;
    thread_.join();
    close(front_);
    for (auto& [key, client] : clients_) close(client.back);
  }
  UdpWireFilter(const UdpWireFilter&) = delete;
  UdpWireFilter& operator=(const UdpWireFilter&) = delete;

  uint16_t port() const { return port_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Client {
    sockaddr_in address{};
    int back = -1;
  };
  struct Pending {
    int socket;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };

  static int Bound() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in a = LoopbackAddress(0);
    bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return s;
  }

  double Random01() {
    uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }

  void Pass(const Direction& d, int socket, const sockaddr_in& to, const uint8_t* bytes, size_t size) {
    if (Random01() < d.loss) return;
    const auto due = Clock::now() + std::chrono::microseconds(
                                        static_cast<int64_t>((d.delayMs + d.jitterMs * Random01()) * 1000));
    pending_.emplace(due, Pending{socket, to, std::vector<uint8_t>(bytes, bytes + size)});
  }

  void Run() {
    std::vector<uint8_t> buffer(65536);
    while (!stop_) {
      std::vector<pollfd> fds{{front_, POLLIN, 0}};
      for (auto& [key, client] : clients_) fds.push_back({client.back, POLLIN, 0});
      poll(fds.data(), fds.size(), 1);
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(front_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        const uint64_t key = (uint64_t{from.sin_addr.s_addr} << 16) | from.sin_port;
        Client& client = clients_[key];
        if (client.back < 0) {
          client.address = from;
          client.back = Bound();
        }
        if (n >= 0) Pass(toServer_, client.back, server_, buffer.data(), static_cast<size_t>(n));
      }
      for (auto& [key, client] : clients_) {
        const ssize_t n = recv(client.back, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n >= 0) Pass(toClient_, front_, client.address, buffer.data(), static_cast<size_t>(n));
      }
      const auto now = Clock::now();
      while (!pending_.empty() && pending_.begin()->first <= now) {
        const Pending& p = pending_.begin()->second;
        sendto(p.socket, p.bytes.data(), p.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&p.to), sizeof p.to);
        pending_.erase(pending_.begin());
      }
    }
  }

  const sockaddr_in server_;
  const Direction toServer_, toClient_;
  uint64_t rng_;
  int front_ = -1;
  uint16_t port_ = 0;
  std::map<uint64_t, Client> clients_;
  std::multimap<Clock::time_point, Pending> pending_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace norvo::testing
