#pragma once
// Where the character kinds report kills and deaths. The match manager and its score keeper plug
// in here with Plug(); without one the calls go nowhere. Every machine
// reports; a keeper acts on the server's reports only.
#include "core/plugged_calls.h"

namespace norvo {

class NetworkConnection;

class ScoreCalls : public PluggedCalls<ScoreCalls> {
 public:
  virtual ~ScoreCalls() = default;
  // The match manager hears of the death of a player's character.
  virtual void PlayerKilled(NetworkConnection* owner) = 0;
  // The score keeper.
  virtual void UpdateScore(int killer, int victim, int score) = 0;
  virtual void AddDead(int num, int id) = 0;
  virtual void AddScore(int num, int id) = 0;
};

}  // namespace norvo
