#include "ui/player_hud_canvas.h"

#include <cmath>

#include "characters/character_living.h"
#include "characters/character_system.h"
#include "characters/human_character.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "characters/spectre_camera.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/fps_item_equipment.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/kill_feed_popup.h"
#include "ui/hud/match_view.h"
#include "ui/hud/minimap.h"
#include "ui/hud/mobile_controller.h"
#include "ui/hud/value_bar.h"
#include "ui/inventory/equipped_slots.h"
#include "ui/inventory/item_cells.h"

namespace norvo {

NORVO_COMPONENT(PlayerHUDCanvas, PanelsManager) {
  type.fields<&Self::Canvas, &Self::HPbar, &Self::WaterBar, &Self::HungryBar, &Self::ThirstBar, &Self::MiniMap,
              &Self::Map, &Self::AmmoText, &Self::Crosshair, &Self::CrosshairHit, &Self::CrosshairScope,
              &Self::KillFeed, &Self::AliveText, &Self::HitMarker, &Self::Info, &Self::ProcessPopup,
              &Self::MobileController, &Self::ImageDrag>()
      .methods<&Self::ResetAllHud, &Self::CloseSecondInventory>();
}
NORVO_REGISTRY_FILL(Hud, PlayerHUDCanvas);

void ShowImage(UIImage* image, bool shown) {
  if (image) image->object().SetActive(shown);
}

namespace {

// How long the aim hint stays after the last thing asked for it.
constexpr double kInfoHold = 0.1;
// From the middle of the display to the hit marker, in canvas units.
constexpr float kHitMarkerRadius = 140;

void ShowObject(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.get()) o->SetActive(shown);
}

void ShowBar(const Ref<ValueBar>& bar, float value, float max) {
  if (ValueBar* b = bar.get()) {
    b->Value = value;
    b->ValueMax = max;
  }
}

}  // namespace

// The display comes up with every page shut: a level starts in play, not in a menu.
void PlayerHUDCanvas::Awake() {
  currentPanel = {};
  DisableAllPanels();
  *lastHP_ = -1;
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

Vec2 PlayerHUDCanvas::GetWorldSpaceUIposition(Vec3 worldPosition) const {
  const Camera* camera = Camera::main(world());
  const SceneObject* canvas = Canvas.get();
  const UIRect* root = canvas ? canvas->GetComponent<UIRect>() : nullptr;
  if (!camera || !root) return {};
  const Vec3 v = camera->WorldToViewportPoint(worldPosition);
  const float w = root->width(), h = root->height();
  return {v.x * w - w / 2, v.y * h - h / 2};
}

void PlayerHUDCanvas::ShowInfo(std::string info, Vec3 worldPosition) {
  UIText* text = Info.get();
  if (!text) return;
  text->text = std::move(info);
  text->object().SetActive(true);
  if (UIRect* rect = text->GetComponent<UIRect>()) rect->anchoredPosition = GetWorldSpaceUIposition(worldPosition);
  timeInfo = world().time.time;
  isShowinfo = true;
}

void PlayerHUDCanvas::ResetAllHud() {
  CloseAllPanels();
  for (GUIItemEquippedLoader* slots : object().GetComponentsInChildren<GUIItemEquippedLoader>(true))
    slots->RestEquipShortcut();
}

void PlayerHUDCanvas::OpenSecondInventory(CharacterInventory* inventory, std::string type, std::string_view page) {
  if (IsPanelOpened(page)) {
    ClosePanelByName(std::string(page));
    currentPanel = {};
    return;
  }
  SecondInventory = Ref<CharacterInventory>(inventory);
  SecondInventoryType = std::move(type);
  OpenPanelByName(std::string(page));
  if (const PanelInstance* opened = FindPanel(page))
    for (GUIIStockItemLoader* list : opened->object().GetComponentsInChildren<GUIIStockItemLoader>(true))
      list->OpenInventory(inventory, SecondInventoryType);
}

void PlayerHUDCanvas::CloseSecondInventory() { ClosePanelByName(std::string(kTradePage)); }

void PlayerHUDCanvas::showGauges(const CharacterSystem& playing) {
  ShowBar(HPbar, playing.HP, playing.HPmax);
  if (const auto* human = dynamic_cast<const HumanCharacter*>(&playing)) ShowBar(WaterBar, human->Pill, human->PillMax);
  if (const auto* living = playing.GetComponent<CharacterLiving>()) {
    ShowBar(HungryBar, living->Hungry, living->HungryMax);
    ShowBar(ThirstBar, living->Water, living->WaterMax);
  }
  const CharacterInventory* inventory = playing.inventory.get();
  const FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  if (UIText* ammo = AmmoText.get(); ammo && held) ammo->text = held->Info;
}

// Every machine casts the same hit rays, so the played character's copy knows the direction of
// the last hit; the marker turns with the body, forward being up the display.
void PlayerHUDCanvas::showHitMarker(const CharacterSystem& playing) {
  UIRect* marker = HitMarker.get();
  const int hp = playing.HP;
  const bool hurt = *lastHP_ >= 0 && hp < *lastHP_;
  *lastHP_ = hp;
  if (!marker) return;
  const Vec3 from = -playing.directionHit;
  if (hurt && Vec2{from.x, from.z}.magnitude() > 0.1f) {
    const Vec3 local = playing.transform().InverseTransformDirection(from);
    const float angle = std::atan2(local.x, local.z);
    marker->anchoredPosition = Vec2{std::sin(angle), std::cos(angle)} * kHitMarkerRadius;
    marker->transform().setLocalEulerAngles({0, 0, -angle * mathf::Rad2Deg});
    *hitShownAt_ = world().time.time;
    marker->object().SetActive(true);
  }
  if (marker->object().activeSelf() && world().time.time > *hitShownAt_ + kHitMarkerSeconds)
    marker->object().SetActive(false);
}

// A level left with nothing to watch it through (the played character and its camera went with
// the host) would draw black behind whatever the display says: the spectator's camera takes over
// from where it last watched.
void PlayerHUDCanvas::keepTheLevelInView() {
  if (!Camera::allCameras(world()).empty()) return;
  if (SpectreCamera* spectre = world().FindObjectOfType<SpectreCamera>()) spectre->Active(true);
}

void PlayerHUDCanvas::Update() {
  if (UIText* info = Info.get(); info && isShowinfo && world().time.time > timeInfo + kInfoHold) {
    isShowinfo = false;
    info->object().SetActive(false);
  }
  SceneObject* canvas = Canvas.get();
  if (!canvas) return;
  CharacterSystem* playing = LocalPlayerCharacter(world());
  const bool alive = playing && playing->IsAlive;
  // The pointer follows a change only, so that whatever else frees it (a dialogue, a test) keeps
  // it free until the display has a reason to take it again.
  const bool controls = alive && !pageFreesPointer();
  // On a touch device the pointer works the on-screen controls: it is never taken for looking.
  if (MobileController::InUse(world())) MouseLock::Of(world()).IsMobileControl = true;
  if (*controlsShown_ != controls) {
    *controlsShown_ = controls;
    MouseLock::Of(world()).SetMouseLocked(controls);
  }
  ShowObject(MiniMap, controls);
  ShowObject(MobileController, controls && MobileController::InUse(world()));
  if (UIText* aliveText = AliveText.get()) {
    const MatchView match = ReadMatch(world());
    aliveText->object().SetActive(match.match.get() != nullptr);
    if (match.match.get()) aliveText->text = std::to_string(match.PlayersAlive) + " 存活";
  }
  if (!alive) {
    keepTheLevelInView();
    canvas->SetActive(false);
    HideCrosshairs();
    *lastHP_ = -1;
    return;
  }
  canvas->SetActive(true);
  showGauges(*playing);
  showHitMarker(*playing);
}

}  // namespace norvo
