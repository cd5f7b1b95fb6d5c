#pragma once
// The game's side of the match-making service. Every operation returns at once: the request runs
// on a thread of its own, bounded by the connect and request timeouts, and its answer waits until
// the owner calls Poll() on its own thread (the world does so each frame), where the callback
// runs. An unreachable or silent service ends in a failed answer, never a blocked caller.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/matchmaking/matchmaking_types.h"

namespace norvo {

struct MatchmakingClientSettings {
  std::string endpoint = "127.0.0.1:8899";  // HOST:PORT of the service
  double connectTimeout = 2.0;              // seconds to reach it
  double requestTimeout = 5.0;              // seconds for it to answer
};

template <typename T>
struct MatchmakingAnswer {
  bool success = false;
  int status = 0;     // the HTTP status; 0 when the service was not reached or answered nonsense
  std::string error;  // why it failed: the service's error text, or the connection problem
  T value{};
};

struct NoValue {};

class MatchmakingClient {
 public:
  template <typename T>
  using Callback = std::function<void(const MatchmakingAnswer<T>&)>;

  explicit MatchmakingClient(MatchmakingClientSettings settings = {});
  // Waits for requests still running (each is bounded by the timeouts); their callbacks never run.
  ~MatchmakingClient();
  MatchmakingClient(const MatchmakingClient&) = delete;
  MatchmakingClient& operator=(const MatchmakingClient&) = delete;

  void CreateMatch(const CreateMatchRequest& request, Callback<CreatedMatch> done);
  void ListMatches(const ListMatchesRequest& request, Callback<std::vector<MatchInfo>> done);
  void JoinMatch(uint64_t id, const std::string& password, Callback<JoinInfo> done);
  void SendHeartbeat(uint64_t id, const std::string& token, int current, Callback<NoValue> done);
  void DestroyMatch(uint64_t id, const std::string& token, Callback<NoValue> done);

  // Runs the callbacks of the operations that have finished, in the order they finished.
  // Returns how many ran.
  int Poll();
  // Operations whose callback has not run yet.
  int pending() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo
