#pragma once
// The look of a world that scene code may change while it runs: ambient light, fog and the sky's
// tint. One record per world; a scene file sets it with a "render" block in its "settings", e.g.
//   "settings": {"render": {"ambientLight": "#5A6070", "fog": true, "fogColor": [0.6, 0.65, 0.7],
//                           "fogStartDistance": 40, "fogEndDistance": 300, "skyTint": "#8090A0"}}
// A scene with such a block replaces the whole record (unnamed values take their defaults).
#include "platform/math/color.h"

namespace norvo {

class World;

struct RenderSettings {
  Color ambientLight{0.36f, 0.38f, 0.42f, 1};
  bool fog = false;
  Color fogColor{0.6f, 0.65f, 0.7f, 1};
  float fogStartDistance = 50;   // linear fog: none before, full at the end
  float fogEndDistance = 500;
  Color skyTint{0.5f, 0.5f, 0.5f, 1};  // 0.5 grey leaves the sky's own colours

  static RenderSettings& Of(World& world);
  static RenderSettings& Current();  // of the current world (a process-wide record outside any)
};

// How far the player chose to see: every camera's far plane is brought in to it. Kept apart from
// RenderSettings, which each scene replaces, because it is the player's and outlives scenes.
struct ViewSettings {
  float drawDistance = 0;  // metres; 0 leaves each camera its own far plane

  static ViewSettings& Of(World& world);
};

}  // namespace norvo
