#include "characters/player_input_controller.h"

#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"

namespace norvo {

NORVO_COMPONENT(PlayerInputController, Component) {}

void PlayerInputController::Update() {
  InputService& input = world().service<InputService>();
  MouseLock& lock = MouseLock::Of(world());
  // Stands in for the in-game menu until it exists: a click takes the pointer for looking around,
  // Escape gives it back (the menu will open on Escape and hand the pointer back itself).
  if (input.GetMouseButtonDown(0)) lock.SetMouseLocked(true);
  if (input.GetKeyDown(KeyCode::Escape)) lock.SetMouseLocked(false);

  CharacterSystem* character = LocalPlayerCharacter(world());
  FPSController* fps = character ? character->GetComponent<FPSController>() : nullptr;
  if (!fps) return;

  fps->MoveCommand({input.GetAxis("Horizontal"), 0, input.GetAxis("Vertical")}, input.GetButton("Jump"));
  if (input.GetKeyDown(KeyCode::C)) fps->Sit();
  fps->Sprint(input.GetKey(KeyCode::LeftShift));
  if (lock.MouseLocked()) {
    fps->Aim({input.GetAxis("Mouse X"), input.GetAxis("Mouse Y")});
    fps->Trigger1(input.GetButton("Fire1"));
    fps->Trigger2(input.GetButtonDown("Fire2"));
  }
  if (input.GetKeyDown(KeyCode::F)) fps->Interactive();
  if (input.GetKeyDown(KeyCode::V)) fps->SwithView();
  if (input.GetKeyDown(KeyCode::B)) fps->SwithSideView();
  if (input.GetKeyDown(KeyCode::R)) fps->Reload();
  fps->Checking();
}

}  // namespace norvo
