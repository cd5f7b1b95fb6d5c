#include "ui/hud/mobile_controller.h"

#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(MobileController, Component) {
  type.fields<&Self::controls>()
      .methods<&Self::SetVisible, &Self::SwithView, &Self::SwithSideView, &Self::OpenMap, &Self::OpenInventory,
               &Self::Sit>();
}

namespace {
struct TouchDevice : WorldService {
  using WorldService::WorldService;
  bool touch = false;
};
}  // namespace

void MobileController::Use(World& world, bool touch) { world.service<TouchDevice>().touch = touch; }
bool MobileController::InUse(World& world) {
  const TouchDevice* device = world.findService<TouchDevice>();
  return device && device->touch;
}

void MobileController::Start() {
  if (!controls.empty()) return;
  for (Transform* child : transform().children()) controls.push_back(child->object().ref());
}

void MobileController::SetVisible(bool visible) {
  for (const Ref<SceneObject>& control : controls)
    if (SceneObject* o = control.get()) o->SetActive(visible);
}

FPSController* MobileController::controller() const {
  CharacterSystem* mine = LocalPlayerCharacter(world());
  return mine ? mine->GetComponent<FPSController>() : nullptr;
}

void MobileController::Update() {
  FPSController* fps = controller();
  if (!fps) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  MouseLock::Of(world()).IsMobileControl = true;
  InputService& input = world().service<InputService>();
  fps->MoveCommand({input.GetAxis("Horizontal"), 0, input.GetAxis("Vertical")}, input.GetButton("Jump"));
  fps->Aim({input.GetAxis("Touch X"), input.GetAxis("Touch Y")});
  fps->Trigger1(input.GetButton("Touch Fire1"));
  fps->Trigger2(input.GetButtonDown("Fire2"));
  if (input.GetButtonDown("Fire3")) {
    fps->OutVehicle();
    fps->Interactive();
  }
  if (input.GetButtonDown("Submit")) fps->Reload();
  fps->Checking();
}

void MobileController::SwithView() {
  if (FPSController* fps = controller()) fps->SwithView();
}
void MobileController::SwithSideView() {
  if (FPSController* fps = controller()) fps->SwithSideView();
}
void MobileController::Sit() {
  if (FPSController* fps = controller()) fps->Sit();
}
void MobileController::OpenMap() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->TogglePanelByName("Map");
}
void MobileController::OpenInventory() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->TogglePanelByName("Inventory");
}

}  // namespace norvo
