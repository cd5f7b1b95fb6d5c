#include "ui/hud/npc_dialog_manager.h"

#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(NPCDialogManager, Component) { type.methods<&Self::CloseStock>(); }

namespace {
constexpr const char* kStockPage = "InventoryStock";
}  // namespace

void NPCDialogManager::Start() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->OpenPanelByName(kStockPage);
}

void NPCDialogManager::OpenStock(CharacterInventory* goods) {
  stock = Ref<CharacterInventory>(goods);
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->OpenSecondInventory(goods, "Stock", kStockPage);
}

void NPCDialogManager::CloseStock() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ClosePanelByName(kStockPage);
}

}  // namespace norvo
