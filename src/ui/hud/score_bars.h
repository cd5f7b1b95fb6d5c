#pragma once
// The scoreboard page: a header bar for each team of the players list and, under it, a row for
// each of its players with name, kills and deaths; players of no team come under the list's
// first empty team name. Drawn again from the players list each time it is asked for.
#include "multiplayer/players_manager.h"
#include "platform/engine/component.h"

namespace norvo {

class UIText;

class GUIScoreBar : public Component {
 public:
  Ref<UIText> Name;
  Ref<UIText> Kills;
  Ref<UIText> Deads;
  PlayerData Player;
};

class GUITeamBar : public Component {
 public:
  Ref<UIText> TeamName;
};

class GUIScoreBarLoader : public Component {
 public:
  Ref<SceneObject> Canvas;          // the container of the rows
  Ref<SceneObject> GUIScorePrefab;  // template of a player's row
  Ref<SceneObject> GUITeamPrefab;   // template of a team's header

  void DrawScoreboard();

  void OnEnable() override;  // the page shows the list as it is when it opens
};

}  // namespace norvo
