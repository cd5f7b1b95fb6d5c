#pragma once
// The heads-up display while a character is played: for now the held item's information text and
// the three crosshair pictures, which the held item's Crosshair fills in. It becomes a panel
// switcher (and takes on the other gauges) when the menus' panels manager lands.
#include "platform/engine/component.h"

namespace norvo {

class UIImage;
class UIText;

class PlayerHUDCanvas : public Component {
 public:
  Ref<SceneObject> Canvas;       // the display root
  Ref<UIText> AmmoText;          // the held item's Info
  Ref<UIImage> Crosshair;
  Ref<UIImage> CrosshairHit;
  Ref<UIImage> CrosshairScope;

  void Update() override;
  // Hides the three crosshair pictures.
  void HideCrosshairs();
};

// Shows or hides the object of a picture of the display, when it exists.
void ShowImage(UIImage* image, bool shown);

}  // namespace norvo
