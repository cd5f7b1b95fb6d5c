/*
 * Holds one keeper pointer per world in a world service, so a lookup where nothing was plugged in
 * gives null.
 */
#include "characters/score_calls.h"

#include "platform/engine/world.h"

namespace norvo {

namespace {
struct ScoreKeeperSlot : WorldService {
  using WorldService::WorldService;
  // Not owned; a keeper must unplug before it is destroyed.
  ScoreCalls* keeper = nullptr;
};
}  // namespace

ScoreCalls* ScoreCalls::Of(World& world) {
  const ScoreKeeperSlot* slot = world.findService<ScoreKeeperSlot>();
  return slot ? slot->keeper : nullptr;
}

void ScoreCalls::Plug(World& world, ScoreCalls* keeper) { world.service<ScoreKeeperSlot>().keeper = keeper; }

}  // namespace norvo
