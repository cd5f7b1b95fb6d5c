#pragma once
// The server's memory of which player last hit which networked thing, and when: a player hears
// whoever shot it at full rate for a while, wherever the shooter stands.
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "platform/engine/world.h"
#include "platform/net/wire.h"

namespace norvo {

class RecentHits : public WorldService {
 public:
  using WorldService::WorldService;

  // `attacker` is the hitting player's NetID; `now` game time.
  void Note(NetId victim, int attacker, double now) {
    at_[{victim, attacker}] = now;
    // Things hit long ago (bots and boxes since destroyed among them) are forgotten.
    if (at_.size() > kKept)
      std::erase_if(at_, [&](const auto& hit) { return hit.second < now - kForgetSeconds; });
  }
  // Appends the NetIDs of the players that hit `victim` at `since` or later.
  void AttackersSince(NetId victim, double since, std::vector<int>& out) const {
    for (auto it = at_.lower_bound({victim, std::numeric_limits<int>::min()}); it != at_.end() && it->first.first == victim;
         ++it)
      if (it->second >= since) out.push_back(it->first.second);
  }

 private:
  static constexpr size_t kKept = 4096;
  static constexpr double kForgetSeconds = 60;
  std::map<std::pair<NetId, int>, double> at_;
};

}  // namespace norvo
