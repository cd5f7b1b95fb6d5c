#include "world/item_drop_after_dead.h"

#include <algorithm>

#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "world/item_drops.h"

namespace norvo {

NORVO_COMPONENT(ItemDropAfterDead, Component) {
  type.fields<&Self::DropRate, &Self::Item, &Self::DropNum, &Self::Offset>();
  type.methods<&Self::DropItem>();
}

// A counts list shorter than the items gives one of each; a count below one gives one.
int ItemDropAfterDead::NumOf(size_t i) const {
  return DropNum.size() < Item.size() ? 1 : std::max(DropNum[i], 1);
}

void ItemDropAfterDead::DropItem() {
  if (!RunsServer(world()) || !RollDrop(world(), DropRate) || Item.empty()) return;
  const size_t i = static_cast<size_t>(world().random.Range(0, static_cast<int>(Item.size())));
  const ItemData* item = Item[i].get();
  if (!item) return;
  const Vec3 at = DetectGround(AreaPoint(world(), transform()), Offset);
  SpawnItemPickup(world(), *item, item->NumTag, NumOf(i), at);
}

}  // namespace norvo
