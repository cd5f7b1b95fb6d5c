#pragma once
// What a character uses to open or close a door. The opener carries its door's own key, so every
// use toggles the door unless its cooldown runs; with a KeyItem set, only a character that
// carries that item (as the server counts it) brings the key.
#include "world/door_frame.h"
#include "world/object_trigger.h"

namespace norvo {

class ItemData;

class DoorOpener : public ObjectTrigger {
 public:
  Ref<DoorFrame> Door;
  Ref<ItemData> KeyItem;  // the item that unlocks the door; none: no item needed

  void Pickup(Ref<CharacterSystem> character) override;
};

}  // namespace norvo
