#pragma once
// A relay on a free loopback port in front of a Redis, which the test can make fail the way a
// network or a dying Redis does, in the middle of whatever connection the service has open:
// hang up on what it is sent, swallow it and never answer, or answer with bytes that are not
// Redis' protocol. What it does applies to each command from the moment it is set.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "../../support/free_port.h"

namespace norvo::testing {

class RedisRelay {
 public:
  enum class Mode { Relay, HangUp, Silent, Garbage };

  explicit RedisRelay(uint16_t redisPort) : redisPort_(redisPort) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = LoopbackAddress(0);
    socklen_t length = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(listener_, 64) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
      port_ = ntohs(a.sin_port);
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~RedisRelay() {
    stop_ = true;
    thread_.join();
    for (const Pair& p : pairs_) Close(p);
    close(listener_);
  }
  RedisRelay(const RedisRelay&) = delete;
  RedisRelay& operator=(const RedisRelay&) = delete;

  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  void Set(Mode mode) { mode_ = mode; }

 private:
  struct Pair {
    int client = -1;
    int redis = -1;
  };

  static void Close(const Pair& p) {
    close(p.client);
    close(p.redis);
  }
  static bool Forward(int from, int to) {
    char buffer[16384];
    const ssize_t n = recv(from, buffer, sizeof buffer, 0);
    return n > 0 && send(to, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) == n;
  }

  void Run() {
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Pair& p : pairs_) {
        fds.push_back({p.client, POLLIN, 0});
        fds.push_back({p.redis, POLLIN, 0});
      }
      if (poll(fds.data(), fds.size(), 20) <= 0) continue;
      std::vector<Pair> kept;
      for (size_t i = 0; i < pairs_.size(); ++i) {
        const Pair& p = pairs_[i];
        bool open = true;
        if (fds[1 + 2 * i].revents) open = FromClient(p);
        if (open && fds[2 + 2 * i].revents) open = Forward(p.redis, p.client);
        if (open) kept.push_back(p);
        else Close(p);
      }
      pairs_.swap(kept);
      if (fds[0].revents & POLLIN) Accept();
    }
  }

  void Accept() {
    Pair p;
    p.client = accept(listener_, nullptr, nullptr);
    p.redis = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = LoopbackAddress(redisPort_);
    if (p.client >= 0 && connect(p.redis, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
      pairs_.push_back(p);
    } else {
      Close(p);
    }
  }

  // False when the pair is to be closed.
  bool FromClient(const Pair& p) {
    switch (mode_.load()) {
      case Mode::Relay: return Forward(p.client, p.redis);
      case Mode::HangUp: return false;
      case Mode::Silent: {
        char buffer[16384];
        return recv(p.client, buffer, sizeof buffer, 0) > 0;
      }
      case Mode::Garbage: {
        char buffer[16384];
        const std::string nonsense = "?this is not redis\r\n";
        return recv(p.client, buffer, sizeof buffer, 0) > 0 &&
               send(p.client, nonsense.data(), nonsense.size(), MSG_NOSIGNAL) > 0;
      }
    }
    return false;
  }

  const uint16_t redisPort_;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<Mode> mode_{Mode::Relay};
  std::atomic<bool> stop_{false};
  std::vector<Pair> pairs_;  // only the relay's thread touches them
  std::thread thread_;
};

}  // namespace norvo::testing
