#pragma once
// A loopback port nobody holds at the moment of asking, for program tests that must name a port
// on a command line: fixed numbers clash when several test runs share a machine.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace norvo::testing {

// The loopback address at `port` (0: any port the system picks when bound).
inline sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// `type` is SOCK_DGRAM for the game's own (ENet) ports, SOCK_STREAM for TCP services.
inline uint16_t FreeLoopbackPort(int type = SOCK_DGRAM) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in a = LoopbackAddress(0);
  socklen_t n = sizeof a;
  uint16_t port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) {
    port = ntohs(a.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

}  // namespace norvo::testing
