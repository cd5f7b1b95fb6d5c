#pragma once
// The kinds of networked calls, and the 32-bit text hash the layer names things by on every
// machine alike (scene objects, "<scene>#<number>"): h = h * 31 + c over the UTF-16 code units,
// modulo 2^32. It is constexpr, so a name known at build time costs nothing at run time.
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

}  // namespace norvo
