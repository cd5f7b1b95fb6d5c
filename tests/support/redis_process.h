#pragma once
// A redis-server of the test's own: on a free loopback port, its files in a fresh temporary
// folder, stopped and removed when the test ends. It keeps an append-only file, so a Stop() and
// Start() between them keep what it holds, as a Redis run in production should.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "free_port.h"

namespace norvo::testing {

class RedisProcess {
 public:
  RedisProcess() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("norvo-redis-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    // The free port may be taken between asking and binding; another try takes another port.
    for (int attempt = 0; attempt < 5 && !Start(); ++attempt) port_ = 0;
  }
  ~RedisProcess() {
    Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  RedisProcess(const RedisProcess&) = delete;
  RedisProcess& operator=(const RedisProcess&) = delete;

  uint16_t port() const { return port_; }
  std::string url() const { return "redis://127.0.0.1:" + std::to_string(port_); }
  bool running() const { return pid_ > 0; }

  // Starts it (again, on the same port and folder); true once it answers.
  bool Start() {
    if (pid_ > 0) return true;
    if (port_ == 0) port_ = FreeLoopbackPort(SOCK_STREAM);
    const std::string port = std::to_string(port_), dir = dir_.string(), log = (dir_ / "redis.log").string();
    const char* argv[] = {"redis-server", "--port", port.c_str(), "--bind", "127.0.0.1", "--dir", dir.c_str(),
                          "--save", "", "--appendonly", "yes", "--logfile", log.c_str(), nullptr};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // A test that crashes takes its server with it rather than leaving it running.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      execvp(argv[0], const_cast<char**>(argv));
      _exit(127);
    }
    if (pid_ < 0) return false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (Command("PING\r\n") == "+PONG\r\n") return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it could not start (its port was taken)
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
  }
  // Stops it as an operator would (it writes out what it holds first).
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // Forgets every key, so each test starts with no matches and full budgets.
  bool Flush() { return Command("FLUSHALL\r\n") == "+OK\r\n"; }

  // Sends one inline command and returns the first reply read within a second ("" on failure).
  std::string Command(const std::string& line) const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port_);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
      pollfd p{fd, POLLIN, 0};
      char buffer[4096];
      while (reply.find("\r\n") == std::string::npos && poll(&p, 1, 1000) > 0) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
      }
    }
    close(fd);
    return reply;
  }

 private:
  std::filesystem::path dir_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace norvo::testing
