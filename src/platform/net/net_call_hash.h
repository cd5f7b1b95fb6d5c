#pragma once
// Identifiers of networked calls. A command, RPC or target RPC is named on the wire by the 32-bit
// hash of "Class:Kind:Name": h = h * 31 + c over the UTF-16 code units, modulo 2^32. Both sides
// compute it from the registration, so it is constexpr and costs nothing at run time.
#include <cstdint>
#include <string_view>

#include "platform/net/utf8.h"

namespace norvo {

enum class NetCallKind { Cmd, Rpc, TargetRpc };

constexpr std::string_view NetCallKindWord(NetCallKind kind) {
  switch (kind) {
    case NetCallKind::Cmd: return "Cmd";
    case NetCallKind::Rpc: return "Rpc";
    case NetCallKind::TargetRpc: return "TargetRpc";
  }
  return "";
}

// The hash of a UTF-8 text, continuing from `h` so that parts can be chained.
constexpr uint32_t NetCallHash(std::string_view text, uint32_t h = 0) {
  utf8::ForEachUtf16Unit(text, [&h](char16_t c) { h = h * 31u + static_cast<uint32_t>(c); });
  return h;
}

// Identifier of `className`'s call `name` of the given kind.
constexpr uint32_t NetCallId(std::string_view className, NetCallKind kind, std::string_view name) {
  uint32_t h = NetCallHash(className);
  h = NetCallHash(":", h);
  h = NetCallHash(NetCallKindWord(kind), h);
  h = NetCallHash(":", h);
  return NetCallHash(name, h);
}

}  // namespace norvo
