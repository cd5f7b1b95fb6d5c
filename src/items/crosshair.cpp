/*
 * Fills the shared heads-up display each frame from the held item's pictures, choosing between
 * crosshair and scope by the controller's zoom state. Hit only stamps a time, which LateUpdate
 * later tests through HitShown, so no marker state has to be reset.
 */
#include "items/crosshair.h"

#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(Crosshair, Component) {
  type.fields<&Self::fpsController, &Self::CrosshairImg, &Self::CrosshairZoomImg, &Self::CrosshairHit,
              &Self::HitDuration, &Self::timeTemp>()
      .nonNegative<&Self::HitDuration>()
      .methods<&Self::Hit>();
}

void Crosshair::Start() {
  if (fpsController) return;
  SceneObject& root = transform().root().object();
  fpsController = Ref<FPSController>(root.GetComponent<FPSController>());
}

// A hit at 10.0 with a duration of 0.2 shows the marker until just before 10.2; another hit in
// between restarts the span.
void Crosshair::Hit() { timeTemp = static_cast<float>(world().time.time); }

bool Crosshair::HitShown() const { return world().time.time < timeTemp + HitDuration; }

// Each picture of the display: set from the item's own, shown while it applies.
void Crosshair::LateUpdate() {
  FPSController* controller = fpsController.get();
  CharacterSystem* holder = controller ? controller->character.get() : nullptr;
  PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get();
  if (!holder || !holder->IsMine || !hud) return;
  const bool zooming = controller->zooming;
  const bool scoped = !CrosshairZoomImg.empty();
  if (UIImage* image = hud->Crosshair.get()) {
    if (!CrosshairImg.empty()) image->sprite = CrosshairImg;
    // An item with a scope picture loses its normal crosshair while zoomed; one without keeps it.
    ShowImage(image, !CrosshairImg.empty() && !(scoped && zooming));
  }
  if (UIImage* scope = hud->CrosshairScope.get()) {
    if (scoped) scope->sprite = CrosshairZoomImg;
    ShowImage(scope, scoped && zooming);
  }
  if (UIImage* marker = hud->CrosshairHit.get()) {
    // With no picture of its own, the item still shows the marker, using whatever sprite the
    // display already has.
    if (!CrosshairHit.empty()) marker->sprite = CrosshairHit;
    ShowImage(marker, HitShown());
  }
}

}  // namespace norvo
