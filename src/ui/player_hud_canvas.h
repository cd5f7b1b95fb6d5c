#pragma once
// The heads-up display while a character is played: the held item's information text and the
// three crosshair pictures, which the held item's Crosshair fills in, and the in-game pages (the
// pause menu, the scoreboard) as a panel switcher that starts with every page shut. The pointer
// is taken for looking while a character is played and no open page wants it free.
#include <optional>
#include <string>

#include "platform/math/vector.h"
#include "ui/kit/panels_manager.h"

namespace norvo {

class UIImage;
class UIText;

class PlayerHUDCanvas : public PanelsManager {
 public:
  Ref<SceneObject> Canvas;       // the display root
  Ref<UIText> AmmoText;          // the held item's Info
  Ref<UIImage> Crosshair;
  Ref<UIImage> CrosshairHit;
  Ref<UIImage> CrosshairScope;
  Ref<UIText> Info;              // the aim hint: shown while something keeps asking for it

  // The aim hint `info` about the thing at `worldPosition`, for this frame and a moment after.
  void ShowInfo(std::string info, Vec3 worldPosition);

  void Awake() override;
  void Update() override;
  // Hides the three crosshair pictures.
  void HideCrosshairs();

 private:
  bool pageFreesPointer() const;  // an open page whose LockMouse is false
  PerInstance<std::optional<bool>> controlsShown_;
  PerInstance<double> infoShownAt_;
  PerInstance<bool> isShowinfo_;
};

// Shows or hides the object of a picture of the display, when it exists.
void ShowImage(UIImage* image, bool shown);

}  // namespace norvo
