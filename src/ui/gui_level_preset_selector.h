#pragma once
// One level on the level list: its picture, name and description; choosing it makes it the level
// the next game starts on and goes back to the page the list was opened from.
#include "core/level_manager.h"
#include "platform/engine/component.h"

namespace norvo {

class UIImage;
class UIText;

class GUILevelPresetSelector : public Component {
 public:
  Ref<UIImage> GUIImage;
  Ref<UIText> Name;
  Ref<UIText> Detail;
  LevelPreset Level;

  void Show(const LevelPreset& level);
  void Select();
};

}  // namespace norvo
