#pragma once
// The list of the game's levels (the level manager's presets), one card each, stacked downward.
#include "platform/engine/component.h"

namespace norvo {

class UIRect;

class GUILevelPresetsLoader : public Component {
 public:
  Ref<SceneObject> LevelPresetPrefab;  // one card; a GUILevelPresetSelector on its root
  Ref<UIRect> Canvas;                  // the cards' container

  void Start() override;
  void DrawGameLobby();
};

}  // namespace norvo
