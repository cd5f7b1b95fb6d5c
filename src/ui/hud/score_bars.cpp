#include "ui/hud/score_bars.h"

#include <set>
#include <string>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/match_view.h"

namespace norvo {

NORVO_COMPONENT(GUIScoreBar, Component) { type.fields<&Self::Name, &Self::Kills, &Self::Deads>(); }
NORVO_COMPONENT(GUITeamBar, Component) { type.fields<&Self::TeamName>(); }
NORVO_COMPONENT(GUIScoreBarLoader, Component) {
  type.fields<&Self::Canvas, &Self::GUIScorePrefab, &Self::GUITeamPrefab>().methods<&Self::DrawScoreboard>();
}

namespace {

void ShowText(UIText* text, std::string value) {
  if (!text) return;
  text->text = std::move(value);
  text->SetEnabled(true);
}

float HeightOf(const SceneObject& templ) {
  const UIRect* rect = templ.GetComponent<UIRect>();
  return rect ? rect->height() : 0;
}

// A copy of `templ` under `parent` at row height `y` (down from the top).
SceneObject* AddRow(World& world, SceneObject& templ, SceneObject& parent, float y) {
  SceneObject* row = world.Instantiate(templ, &parent);
  row->SetActive(true);
  if (UIRect* rect = row->GetComponent<UIRect>()) rect->anchoredPosition.y = y;
  return row;
}

}  // namespace

void GUIScoreBarLoader::OnEnable() { DrawScoreboard(); }

void GUIScoreBarLoader::DrawScoreboard() {
  SceneObject* canvas = Canvas.get();
  SceneObject* scoreTempl = GUIScorePrefab.get();
  SceneObject* teamTempl = GUITeamPrefab.get();
  const PlayersManager* players = ReadMatch(world()).players.get();
  if (!canvas || !scoreTempl || !teamTempl || !players) return;
  for (Transform* child : canvas->transform().children()) world().Destroy(&child->object());
  const float teamHeight = HeightOf(*teamTempl), scoreHeight = HeightOf(*scoreTempl);
  float y = 0;
  std::set<std::string> drawn;  // a name listed twice gets its players once, under its first entry
  for (const std::string& team : players->TeamsList) {
    if (!drawn.insert(team).second) continue;
    if (!team.empty()) {
      SceneObject* header = AddRow(world(), *teamTempl, *canvas, -y);
      if (GUITeamBar* bar = header->GetComponent<GUITeamBar>()) ShowText(bar->TeamName.get(), team);
      y += teamHeight;
    }
    for (const PlayerData& player : players->PlayerList) {
      if (player.Team != team) continue;
      SceneObject* row = AddRow(world(), *scoreTempl, *canvas, -y);
      if (GUIScoreBar* bar = row->GetComponent<GUIScoreBar>()) {
        bar->Player = player;
        ShowText(bar->Name.get(), player.Name);
        ShowText(bar->Kills.get(), std::to_string(player.Score));
        ShowText(bar->Deads.get(), std::to_string(player.Dead));
      }
      y += scoreHeight;
    }
  }
  if (UIRect* rect = canvas->GetComponent<UIRect>()) rect->SetHeight(y);
}

}  // namespace norvo
