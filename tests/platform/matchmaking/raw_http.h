#pragma once
// A client socket that speaks HTTP by hand, for what a library client will not do: chunked or
// oversized bodies, trickled headers, idle connections, and asking from another loopback address
// (all of 127.0.0.0/8 is local on Linux), which the service's per-address limits tell apart.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace norvo::testing {

inline std::chrono::steady_clock::time_point Deadline(double seconds) {
  return std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

struct RawReply {
  int status = 0;  // 0: no answer (closed or timed out)
  std::string head;
  std::string body;
  std::string Header(std::string_view name) const {  // exact-case name, as the service writes it
    const std::string key = "\r\n" + std::string(name) + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) return "";
    const size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
};

class RawConnection {
 public:
  RawConnection(uint16_t port, const char* from = "127.0.0.1") {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool connected() const { return fd_ >= 0; }

  // False once the service has closed the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  }

  // One answer (its head and a Content-Length body), within `seconds`.
  RawReply Read(double seconds = 5) {
    const auto end = Deadline(seconds);
    RawReply r;
    size_t headEnd;
    while ((headEnd = pending_.find("\r\n\r\n")) == std::string::npos) {
      if (!Fill(end)) return r;
    }
    r.head = pending_.substr(0, headEnd + 2);
    const std::string length = r.Header("Content-Length");
    const size_t bodyBytes = length.empty() ? 0 : std::stoul(length);
    while (pending_.size() < headEnd + 4 + bodyBytes) {
      if (!Fill(end)) return r;
    }
    r.body = pending_.substr(headEnd + 4, bodyBytes);
    pending_.erase(0, headEnd + 4 + bodyBytes);
    r.status = std::stoi(r.head.substr(r.head.find(' ') + 1, 3));
    return r;
  }

  // True when the service closes the connection within `seconds` (what it sent first is dropped).
  bool ClosedWithin(double seconds) {
    const auto end = Deadline(seconds);
    while (Fill(end)) pending_.clear();
    return closed_;
  }

 private:
  // Reads what has arrived; false at the deadline or when the connection is closed.
  bool Fill(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string pending_;
  bool closed_ = false;
};

// A whole request with a Content-Length body (or none for an empty `body`).
inline std::string RequestText(std::string_view method, std::string_view path, std::string_view body = "",
                               std::string_view extraHeaders = "") {
  std::string text = std::string(method) + " " + std::string(path) + " HTTP/1.1\r\nHost: test\r\n";
  text += extraHeaders;
  if (!body.empty()) text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "\r\n" + std::string(body);
}

// One request on a fresh connection from `from`.
inline RawReply Ask(uint16_t port, const char* from, std::string_view method, std::string_view path,
                    std::string_view body = "", std::string_view extraHeaders = "") {
  RawConnection c(port, from);
  if (!c.Send(RequestText(method, path, body, extraHeaders))) return {};
  return c.Read();
}

// Until `done` holds, checking every 10 ms for at most `seconds`: for what the service does a
// moment after the test's own step (a closed connection counted out).
inline bool PollUntilTrue(const std::function<bool()>& done, double seconds = 5) {
  const auto end = Deadline(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(10000);
  }
  return true;
}

}  // namespace norvo::testing
