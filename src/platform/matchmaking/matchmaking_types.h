#pragma once
// What the match-making service and its client exchange (docs/matchmaking.md), with the limits
// the service enforces on each field.
#include <cstdint>
#include <string>
#include <string_view>

namespace norvo {

// A match as listed: what a room list shows. The password never leaves the service.
struct MatchInfo {
  uint64_t id = 0;
  std::string name;
  int current = 0;  // players, as the host last reported
  int max = 0;
  bool isPrivate = false;  // joining needs a password
};

struct CreateMatchRequest {
  std::string name;
  int size = 4;             // maximum players
  bool advertised = true;   // listed; an unadvertised match is joined by id only
  std::string password;     // "" = public
  std::string address;      // where players connect; "" = the address the request came from
  uint16_t port = 7777;
};

struct CreatedMatch {
  uint64_t id = 0;
  std::string token;  // the host's secret for heartbeats and destroy
};

struct ListMatchesRequest {
  int page = 0;
  int size = 50;
  std::string filter;         // part of the name, ASCII letters compared without case
  bool includePrivate = true;
};

struct JoinInfo {
  std::string address;
  uint16_t port = 0;
};

namespace matchlimits {
inline constexpr size_t kNameBytes = 64;
inline constexpr size_t kPasswordBytes = 64;
inline constexpr size_t kFilterBytes = 64;
inline constexpr size_t kAddressBytes = 253;
inline constexpr int kMaxSize = 64;
inline constexpr int kMaxPageSize = 100;
inline constexpr int kMaxPage = 100000;
inline constexpr size_t kBodyBytes = 4096;
// A host that has not sent a heartbeat for this long is gone; hosts beat well inside it.
inline constexpr double kExpirySeconds = 30;
inline constexpr double kHeartbeatSeconds = 10;
}  // namespace matchlimits

// "HOST:PORT" (IPv6 hosts in brackets: "[::1]:8899"); false when malformed or the port is not
// 0-65535.
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port);
// The service's address as a user writes it, "HOST:PORT" or "http://HOST:PORT", as the client's
// endpoint "HOST:PORT"; "" when it is neither or the port is 0.
std::string ServiceEndpoint(std::string_view url);

}  // namespace norvo
