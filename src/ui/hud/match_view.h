#pragma once
// What the display shows of the match: the alive count, this machine's rank, the zone's two
// visuals and the players list, read in one place so that every widget reads the same. The
// match manager decides all of it on the server; the display only reads.
#include "platform/engine/component.h"

namespace norvo {

class PlayersManager;

struct MatchView {
  Ref<SceneObject> match;         // the match manager's object; empty: no match is running
  int PlayersAlive = 0;
  int PlayersAliveMax = 0;
  int EndgameRanked = 0;          // this machine's final rank, 1 the winner; 0 while it plays on
  Ref<SceneObject> safeArea;      // the visual of the current safe area (x and z scale: its diameter)
  Ref<SceneObject> lastDeadArea;  // the zone's closing ring
  Ref<PlayersManager> players;
};

MatchView ReadMatch(World& world);

}  // namespace norvo
