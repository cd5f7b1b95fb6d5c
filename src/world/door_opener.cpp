#include "world/door_opener.h"

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(DoorOpener, ObjectTrigger) { type.fields<&Self::Door, &Self::KeyItem>(); }

namespace {
// A remote owner's list is its own claim: the server's account says what it carries.
bool Carries(CharacterSystem& character, const ItemData& item) {
  CharacterInventory* inventory = character.inventory.get();
  ItemManager* items = Norvo::Of(character.world()).itemManager.get();
  const int index = items ? items->GetItemIndexByItemData(&item) : -1;
  if (!inventory || index < 0) return false;
  return OwnedByRemoteClient(character) ? inventory->account().Count(index) > 0
                                        : inventory->GetItemNumByIndex(index) > 0;
}
}  // namespace

void DoorOpener::Pickup(Ref<CharacterSystem> character) {
  DoorFrame* door = Door.get();
  CharacterSystem* user = character.get();
  if (door && user) {
    const ItemData* key = KeyItem.get();
    if (!key || Carries(*user, *key)) door->AccessDoor(door->DoorKey);
  }
  ObjectTrigger::Pickup(character);
}

}  // namespace norvo
