/*
 * Each frame decides from the local player's character whether the display is shown, and copies
 * the held item's text into it. Without a living character the canvas object and the crosshair
 * pictures are switched off, and nothing here switches the pictures back on.
 */
#include "ui/player_hud_canvas.h"

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(PlayerHUDCanvas, Component) {
  type.fields<&Self::Canvas, &Self::AmmoText, &Self::Crosshair, &Self::CrosshairHit, &Self::CrosshairScope>();
}
NORVO_REGISTRY_FILL(Hud, PlayerHUDCanvas);

void ShowImage(UIImage* image, bool shown) {
  if (image) image->object().SetActive(shown);
}

void PlayerHUDCanvas::HideCrosshairs() {
  ShowImage(Crosshair.get(), false);
  ShowImage(CrosshairHit.get(), false);
  ShowImage(CrosshairScope.get(), false);
}

void PlayerHUDCanvas::Update() {
  SceneObject* canvas = Canvas.get();
  if (!canvas) return;
  CharacterSystem* playing = LocalPlayerCharacter(world());
  if (!playing || !playing->IsAlive) {
    // The pictures are switched off one by one as well, so bringing the canvas back does not by
    // itself turn them on again.
    canvas->SetActive(false);
    HideCrosshairs();
    return;
  }
  canvas->SetActive(true);
  const CharacterInventory* inventory = playing->inventory.get();
  const FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  // With nothing held the text keeps its last value.
  if (UIText* ammo = AmmoText.get(); ammo && held) ammo->text = held->Info;
}

}  // namespace norvo
