/*
 * Splits "HOST:PORT" text and checks service addresses with the same parser, so both functions
 * agree on what is valid.
 */
#include "platform/matchmaking/matchmaking_types.h"

#include <charconv>

namespace norvo {

bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port) {
  size_t colon;
  std::string_view h;
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') return false;
    h = text.substr(1, close - 1);
    colon = close + 1;
  } else {
    colon = text.rfind(':');
    if (colon == std::string_view::npos) return false;
    h = text.substr(0, colon);
    if (h.find(':') != std::string_view::npos) return false;  // a bare IPv6 address needs brackets
  }
  const std::string_view p = text.substr(colon + 1);
  unsigned value = 0;
  auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), value);
  // Parsing into a wider type lets 70000 be read and then refused instead of wrapping. host and
  // port are written only after every check has passed.
  if (h.empty() || p.empty() || ec != std::errc() || end != p.data() + p.size() || value > 65535) return false;
  host.assign(h);
  port = static_cast<uint16_t>(value);
  return true;
}

std::string ServiceEndpoint(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (url.substr(0, kScheme.size()) == kScheme) url.remove_prefix(kScheme.size());
  std::string host;
  uint16_t port = 0;
  if (!ParseHostPort(url, host, port) || port == 0) return "";
  return std::string(url);
}

}  // namespace norvo
