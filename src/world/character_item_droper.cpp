#include "world/character_item_droper.h"

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "items/item_text.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"
#include "world/item_backpack.h"
#include "world/item_drops.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(CharacterItemDroper, NetworkBehaviour) {
  type.fields<&Self::DropSplit, &Self::Backpack, &Self::character>();
  type.commands<&Self::CmdDropItem>();
  type.methods<&Self::DropItem>();
}

void CharacterItemDroper::Awake() { GetComponentUnlessSet(character); }

// A new life may drop again.
void CharacterItemDroper::Update() {
  if (const CharacterSystem* c = character.get(); c && c->IsAlive && isServer()) *dropped_ = false;
}

// What was dropped is no longer carried: the owner's list empties with the drop.
void CharacterItemDroper::DropItem() {
  CharacterSystem* c = character.get();
  CharacterInventory* inv = c ? c->inventory.get() : nullptr;
  if (!inv || !inv->IsOwner()) return;
  const std::string text = inv->GetItemDataText();
  Command<&CharacterItemDroper::CmdDropItem>(text);
  inv->RemoveAllItem();
}

void CharacterItemDroper::CmdDropItem(std::string itemdata) {
  CharacterSystem* c = character.get();
  CharacterInventory* inv = c ? c->inventory.get() : nullptr;
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  if (!inv || !items) return;
  if (c->IsAlive || *dropped_) {
    world().log().Warning("Refused a death drop of " + object().name + ", which is " +
                          (c->IsAlive ? "alive" : "dropped already"));
    return;
  }
  *dropped_ = true;
  const std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(itemdata, 4);
  if (!entries) return;
  const bool claims = OwnedByRemoteClient(*inv);
  std::vector<std::pair<const ItemData*, ItemListEntry>> dropped;
  for (const ItemListEntry& e : *entries) {
    const ItemData* item = items->GetItemDataByID(e.itemId);
    if (!item || e.num < 1) continue;
    if (claims && !SpendItem(inv->account(), *item, e.num, e.numTag)) {
      world().log().Warning("Refused a death drop of " + std::to_string(e.num) + " " + e.itemId + " by " +
                            object().name + ", more than it had");
      continue;
    }
    dropped.emplace_back(item, e);
  }
  const Vec3 at = c->transform().position();
  if (DropSplit) {
    for (const auto& [item, e] : dropped) SpawnItemPickup(world(), *item, e.numTag, e.num, at);
    return;
  }
  SceneObject* bagTemplate = Backpack.get();
  if (!bagTemplate || dropped.empty()) return;
  std::vector<ItemListEntry> content;
  for (const auto& [item, e] : dropped) content.push_back(e);
  SceneObject* bag = world().Instantiate(*bagTemplate, at, Quat::identity());
  if (ItemBackpack* backpack = bag->GetComponent<ItemBackpack>()) backpack->SetDropItem(WriteItemListText(content));
  world().service<NetworkPeer>().Spawn(bag);
}

}  // namespace norvo
