#include "world/item_backpack.h"

#include "characters/character_system.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ItemBackpack, ItemData) { type.methods<&Self::SetDropItem>(); }

void ItemBackpack::SetDropItem(std::string itemdata) { SyncItemdata = std::move(itemdata); }

// A use ray that hits the bag twice, or two characters in one frame, open it once.
void ItemBackpack::Pickup(Ref<CharacterSystem> character) {
  CharacterSystem* c = character.get();
  if (!c || !isServer() || *opened_ || !c->IsAlive) return;
  *opened_ = true;
  c->object().SendMessage<&CharacterSystem::PickupItemBackpackCallback>(SyncItemdata);
  world().service<NetworkPeer>().Destroy(&object());
}

}  // namespace norvo
