#include "ui/hud/match_view.h"

#include "core/norvo.h"
#include "multiplayer/network_gameplay_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/world.h"

namespace norvo {

// Without a match manager the players list, where there is one, is all there is of the match.
MatchView ReadMatch(World& world) {
  MatchView view;
  const NetworkGameplayManager* match = Norvo::Of(world).NetworkGameplay.get();
  if (!match) {
    view.players = Ref<PlayersManager>(world.FindObjectOfType<PlayersManager>());
    return view;
  }
  view.match = match->object().ref();
  view.PlayersAlive = match->PlayersAlive;
  view.PlayersAliveMax = match->PlayersAliveMax;
  view.EndgameRanked = match->EndgameRanked;
  view.safeArea = match->safeArea;
  view.lastDeadArea = match->lastDeadArea;
  view.players = match->playersManager;
  return view;
}

}  // namespace norvo
