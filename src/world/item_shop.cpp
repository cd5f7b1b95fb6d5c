#include "world/item_shop.h"

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/items_on_sale.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(ItemShop, Component) { type.fields<&Self::Items>(); }

// After every Awake: the catalogue numbers its entries in its own.
void ItemShop::Offer(int change) {
  if (*offered_ == (change > 0)) return;
  *offered_ = change > 0;
  for (const Ref<ItemData>& item : Items)
    if (const ItemData* i = item.get()) {
      if (change > 0) world().local<ItemsOnSale>().Offer(i->ItemIndex, object());
      else world().local<ItemsOnSale>().Withdraw(i->ItemIndex, object());
    }
}

void ItemShop::Start() { Offer(1); }
void ItemShop::OnDestroy() { Offer(-1); }

void ItemShop::OnGUI() {
  float y = 0;
  for (const Ref<ItemData>& entry : Items) {
    ItemData* item = entry.get();
    if (!item) continue;
    GUI::DrawTexture(Rect(10, y, 50, 50), item->ImageSprite);
    GUI::Label(Rect(80, y, 200, 50), item->ItemName);
    if (GUI::Button(Rect(400, y, 100, 50), "Buy")) Buy(item);
    y += 80;
  }
}

void ItemShop::Buy(ItemData* item) {
  CharacterSystem* mine = LocalPlayerCharacter(world());
  CharacterInventory* inv = mine ? mine->inventory.get() : nullptr;
  if (!inv || !item) return;
  if (!inv->AddItemTest(item, 1)) {
    world().log().Info("Inventory is full");
    return;
  }
  inv->Command<&CharacterInventory::CmdBuyItem>(item->ItemID);
}

}  // namespace norvo
