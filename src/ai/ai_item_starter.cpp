#include "ai/ai_item_starter.h"

#include <string>

#include "ai/ai_character_shooter_nav.h"
#include "characters/character_system.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_RECORD(ItemSet) { record.fields<&Self::Items, &Self::RandomEquipOne, &Self::NextTime>(); }

NORVO_COMPONENT(AIItemStarter, Component) {
  type.fields<&Self::ItemSets, &Self::TimeWait>().nonNegative<&Self::TimeWait>();
}

void AIItemStarter::Awake() {
  GetComponentUnlessSet(character);
  GetComponentUnlessSet(ai);
  timeTmp = static_cast<float>(world().time.time);
  timeWaitTmp = world().random.Range(TimeWait / 2, TimeWait);
}

// A wait of 0 hands out one set a frame, not all of them at once.
void AIItemStarter::Update() {
  if (!world().service<NetworkPeer>().isServer()) return;
  const auto now = static_cast<float>(world().time.time);
  if (CurrentSet >= static_cast<int>(ItemSets.size()) || now < timeTmp + timeWaitTmp) return;
  if (GiveSet(CurrentSet)) {
    ++CurrentSet;
    if (AICharacterShooterNav* brain = ai.get()) brain->Fighting = true;
  }
  timeTmp = now;
}

bool AIItemStarter::GiveSet(int index) {
  CharacterSystem* body = character.get();
  CharacterInventory* inventory = body ? body->inventory.get() : nullptr;
  if (!inventory || index < 0 || index >= static_cast<int>(ItemSets.size())) return false;
  const ItemSet& set = ItemSets[static_cast<size_t>(index)];
  RandomSource& random = world().random;
  timeWaitTmp = set.NextTime + static_cast<float>(random.Range(0, 10));
  if (set.Items.empty()) {
    // Nothing to draw from: the set is passed over rather than asked again for ever.
    world().log().Warning("Item set " + std::to_string(index) + " of " + object().name + " has no items");
  } else if (set.RandomEquipOne) {
    const auto pick = static_cast<size_t>(random.Range(0, static_cast<int>(set.Items.size())));
    if (ItemData* item = set.Items[pick].get()) inventory->AddItemByItemData(item, 1, -1, -1);
  } else {
    for (const Ref<ItemData>& item : set.Items)
      if (item) inventory->AddItemByItemData(item.get(), 1, -1, -1);
  }
  inventory->IsReady = true;
  inventory->Command<&CharacterInventory::CmdUpdateOtherInventory>(inventory->GenStickerTextData(),
                                                                   inventory->UpdateCount);
  return true;
}

}  // namespace norvo
