#include "characters/player_input_controller.h"

#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/game_actions.h"
#include "core/chat_calls.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_crafter_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(PlayerInputController, Component) {}

// The game's buttons are read by name, so that a player's own bindings drive them.
void PlayerInputController::Awake() { InstallGameActions(world().service<InputService>()); }

void PlayerInputController::Update() {
  InputService& input = world().service<InputService>();
  Norvo& registry = Norvo::Of(world());
  const GameManager* game = registry.gameManager.get();
  // What is typed into the chat box is a line, not moves or pages: the character stands meanwhile.
  const ChatCalls* chat = ChatCalls::Of(world());
  const bool typing = chat && chat->Typing();
  if (PlayerHUDCanvas* hud = registry.Hud.get(); hud && game && game->IsPlaying && !typing) {
    if (input.GetKeyDown(KeyCode::Escape)) hud->TogglePanelByName(std::string(kPauseMenuPage));
    if (input.GetButtonDown("Scoreboard")) hud->TogglePanelByName("Scoreboard");
    if (input.GetKeyDown(KeyCode::Tab)) hud->TogglePanelByName(std::string(PlayerHUDCanvas::kInventoryPage));
  }

  CharacterSystem* character = LocalPlayerCharacter(world());
  FPSController* fps = character ? character->GetComponent<FPSController>() : nullptr;
  if (!fps) return;
  if (typing) {
    fps->MoveCommand({}, false);
    fps->Sprint(false);
    fps->Trigger1(false);
    return;
  }

  fps->MoveCommand({input.GetAxis("Horizontal"), 0, input.GetAxis("Vertical")}, input.GetButton("Jump"));
  if (input.GetButtonDown("Crouch")) fps->Sit();
  // The use key leaves a vehicle first; the use ray below goes out in the same frame.
  const bool use = input.GetButtonDown("Interact");
  if (use) fps->OutVehicle();
  fps->Sprint(input.GetButton("Sprint"));
  if (MouseLock::Of(world()).MouseLocked()) {
    fps->Aim({input.GetAxis("Mouse X"), input.GetAxis("Mouse Y")});
    fps->Trigger1(input.GetButton("Fire1"));
    fps->Trigger2(input.GetButtonDown("Fire2"));
  }
  if (use) fps->Interactive();
  if (input.GetButtonDown("View")) fps->SwithView();
  if (input.GetButtonDown("Shoulder")) fps->SwithSideView();
  if (input.GetButtonDown("Reload")) fps->Reload();
  // Shortcuts beside the inventory screens: T takes everything out of the box open for trading,
  // K starts the first recipe the inventory has the ingredients of.
  if (CharacterInventory* inventory = character->inventory.get()) {
    if (input.GetKeyDown(KeyCode::T)) inventory->TakeAllFromPeer();
    if (ItemCrafterManager* crafts = registry.itemCraftManager.get(); crafts && input.GetKeyDown(KeyCode::K))
      crafts->CraftFirst(inventory);
  }
  fps->Checking();
}

}  // namespace norvo
