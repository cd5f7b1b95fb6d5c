#pragma once
// The map of the display: the followed player's place and heading on a picture of the level,
// the match's safe circle and its closing ring over it. A world point (x, z) lands at
// (x · W / realX, z · H / realY) of a map W × H showing WorldRealSize (realX, realY) of the world.
// With FixedPlayer the map moves under an indicator that stays in the middle. A WorldRealSize left
// at (0, 0) is the level's: its bounds, with the world's origin in the middle, so that one display
// serves every level.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class UIRect;

class Minimap : public Component {
 public:
  bool FixedPlayer = false;
  Vec2 WorldRealSize;
  Ref<UIRect> MiniMap;          // the map's picture
  Ref<SceneObject> Player;      // followed; the local player's character when empty
  Ref<UIRect> SafeArea;
  Ref<UIRect> DeadArea;
  Ref<UIRect> PlayerIndicator;
  float MapScale = 1;

  void Zoom(float zoom);
  Vec2 WorldPositionToMap(Vec2 minimap, Vec3 realposition) const;
  Vec2 resize(Vec2 minimap, Vec2 realsize) const { return {minimap.x / realsize.x, minimap.y / realsize.y}; }

  void Update() override;

 private:
  void placeZone(UIRect* mark, SceneObject* zone, Vec2 mapSize);
  void takeLevelSize();
};

}  // namespace norvo
