#include "ui/hud/minimap.h"

#include <algorithm>
#include <cmath>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/match_view.h"
#include "world/world_bounds.h"

namespace norvo {

NORVO_COMPONENT(Minimap, Component) {
  type.fields<&Self::FixedPlayer, &Self::WorldRealSize, &Self::MiniMap, &Self::Player, &Self::SafeArea,
              &Self::DeadArea, &Self::PlayerIndicator, &Self::MapScale>()
      .methods<&Self::Zoom>();
}

Vec2 Minimap::WorldPositionToMap(Vec2 minimap, Vec3 realposition) const {
  return {realposition.x * minimap.x / WorldRealSize.x, realposition.z * minimap.y / WorldRealSize.y};
}

void Minimap::Zoom(float zoom) {
  MapScale += zoom;
  UIRect* map = MiniMap.get();
  if (MapScale < 1) {
    MapScale = 1;
    if (map) map->anchoredPosition = {};
  }
  if (map) map->transform().setLocalScale({MapScale, MapScale, 1});
}

// A zone visual is a disc whose x and z scale are its diameter.
void Minimap::placeZone(UIRect* mark, SceneObject* zone, Vec2 mapSize) {
  if (!mark) return;
  mark->object().SetActive(zone && zone->activeInHierarchy());
  if (!zone) return;
  const Transform& t = zone->transform();
  mark->anchoredPosition = WorldPositionToMap(mapSize, t.position());
  const Vec2 unit = resize(mapSize, WorldRealSize);
  mark->SetSize({unit.x * t.localScale().x, unit.y * t.localScale().z});
}

void Minimap::takeLevelSize() {
  const WorldBounds* bounds = world().FindObjectOfType<WorldBounds>();
  Vec3 lo, hi;
  if (!bounds || !bounds->Box(lo, hi)) return;
  WorldRealSize = {2 * std::max(std::abs(lo.x), std::abs(hi.x)), 2 * std::max(std::abs(lo.z), std::abs(hi.z))};
}

void Minimap::Update() {
  if (WorldRealSize.x <= 0 || WorldRealSize.y <= 0) takeLevelSize();
  // Until the level says how large it is, nothing is placed: a zero size would divide by zero.
  if (WorldRealSize.x <= 0 || WorldRealSize.y <= 0) return;
  UIRect* map = MiniMap.get();
  const Vec2 mapSize = map ? map->size() : Vec2{};
  if (map) {
    const MatchView match = ReadMatch(world());
    if (match.match.get()) {
      placeZone(SafeArea.get(), match.safeArea.get(), mapSize);
      placeZone(DeadArea.get(), match.lastDeadArea.get(), mapSize);
    }
  }
  SceneObject* player = Player.get();
  if (!player)
    if (CharacterSystem* mine = LocalPlayerCharacter(world())) player = &mine->object();
  UIRect* indicator = PlayerIndicator.get();
  if (!map || !indicator || !player) return;
  const Transform& body = player->transform();
  if (!FixedPlayer) {
    indicator->anchoredPosition = WorldPositionToMap(mapSize, body.position());
  } else {
    map->anchoredPosition = WorldPositionToMap({-mapSize.x, -mapSize.y}, body.position()) * MapScale;
    indicator->anchoredPosition = {};
  }
  indicator->transform().setLocalEulerAngles({0, 0, -body.eulerAngles().y});
}

}  // namespace norvo
