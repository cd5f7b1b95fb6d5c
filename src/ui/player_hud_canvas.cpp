#include "ui/player_hud_canvas.h"

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(PlayerHUDCanvas, PanelsManager) {
  type.fields<&Self::Canvas, &Self::AmmoText, &Self::Crosshair, &Self::CrosshairHit, &Self::CrosshairScope, &Self::Info>();
}
NORVO_REGISTRY_FILL(Hud, PlayerHUDCanvas);

void ShowImage(UIImage* image, bool shown) {
  if (image) image->object().SetActive(shown);
}

// The display comes up with every page shut: a level starts in play, not in a menu.
void PlayerHUDCanvas::Awake() {
  currentPanel = {};
  DisableAllPanels();
}

void PlayerHUDCanvas::HideCrosshairs() {
  ShowImage(Crosshair.get(), false);
  ShowImage(CrosshairHit.get(), false);
  ShowImage(CrosshairScope.get(), false);
}

bool PlayerHUDCanvas::pageFreesPointer() const {
  for (const Ref<SceneObject>& object : Pages)
    if (SceneObject* o = object.get(); o && o->activeSelf()) {
      const PanelInstance* page = o->GetComponent<PanelInstance>();
      if (!page || !page->LockMouse) return true;
    }
  return false;
}

namespace {
// How long the aim hint stays after the last thing asked for it.
constexpr double kInfoHold = 0.1;
}  // namespace

// The hint keeps its place on the display; it is not yet carried to the thing's screen point.
void PlayerHUDCanvas::ShowInfo(std::string info, Vec3 /*worldPosition*/) {
  UIText* text = Info.get();
  if (!text) return;
  text->text = std::move(info);
  text->object().SetActive(true);
  *infoShownAt_ = world().time.time;
  *isShowinfo_ = true;
}

void PlayerHUDCanvas::Update() {
  if (UIText* info = Info.get(); info && *isShowinfo_ && world().time.time > *infoShownAt_ + kInfoHold) {
    *isShowinfo_ = false;
    info->object().SetActive(false);
  }
  SceneObject* canvas = Canvas.get();
  if (!canvas) return;
  CharacterSystem* playing = LocalPlayerCharacter(world());
  const bool alive = playing && playing->IsAlive;
  // The pointer follows a change only, so that whatever else frees it (a dialogue, a test) keeps
  // it free until the display has a reason to take it again.
  const bool controls = alive && !pageFreesPointer();
  if (*controlsShown_ != controls) {
    *controlsShown_ = controls;
    MouseLock::Of(world()).SetMouseLocked(controls);
  }
  if (!alive) {
    canvas->SetActive(false);
    HideCrosshairs();
    return;
  }
  canvas->SetActive(true);
  const CharacterInventory* inventory = playing->inventory.get();
  const FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  if (UIText* ammo = AmmoText.get(); ammo && held) ammo->text = held->Info;
}

}  // namespace norvo
