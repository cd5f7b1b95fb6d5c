#pragma once
// Polls a match-making client until a condition holds, as a frame loop would; bounded.
#include <chrono>
#include <functional>
#include <thread>

#include "platform/matchmaking/matchmaking_client.h"

namespace norvo::testing {

inline bool PollUntil(MatchmakingClient& client, const std::function<bool()>& done, double seconds = 15) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    client.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

}  // namespace norvo::testing
