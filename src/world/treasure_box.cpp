#include "world/treasure_box.h"

#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"
#include "world/item_drops.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(TreasureBox, DamageManager) {
  type.fields<&Self::DropRate, &Self::Item, &Self::Offset>();
  type.methods<&Self::Spawn>();
}

void TreasureBox::OnThisThingDead() { Spawn(); }

void TreasureBox::Spawn() {
  if (!isServer() || !RollDrop(world(), DropRate) || Item.empty()) return;
  const ItemData* item = Item[static_cast<size_t>(world().random.Range(0, static_cast<int>(Item.size())))].get();
  if (!item) return;
  const Vec3 at = DetectGround(transform().position() + Vec3{0, 1, 0}, Offset);
  world().service<NetworkPeer>().Spawn(world().Instantiate(item->object(), at, Quat::identity()));
}

}  // namespace norvo
