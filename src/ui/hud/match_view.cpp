#include "ui/hud/match_view.h"

#include "multiplayer/players_manager.h"
#include "platform/engine/world.h"

namespace norvo {

namespace {
struct MatchReaderSlot : WorldService {
  using WorldService::WorldService;
  std::function<MatchView()> reader;
};
}  // namespace

// Until the match manager runs the match, the players list is all there is of it.
MatchView ReadMatch(World& world) {
  if (const MatchReaderSlot* slot = world.findService<MatchReaderSlot>(); slot && slot->reader) return slot->reader();
  MatchView view;
  view.players = Ref<PlayersManager>(world.FindObjectOfType<PlayersManager>());
  return view;
}

void SetMatchReader(World& world, std::function<MatchView()> reader) {
  world.service<MatchReaderSlot>().reader = std::move(reader);
}

}  // namespace norvo
