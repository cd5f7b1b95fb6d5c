#include "world/object_spawn.h"

#include "core/unique_id.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(ObjectSpawn, Component) {
  type.fields<&Self::ItemID, &Self::ItemUID, &Self::Item>()
      .methods<&Self::SetItemID, &Self::SetItemUID, &Self::GenItemUID>();
}

void ObjectSpawn::GenItemUID() { ItemUID = NewUniqueID(world()); }

void ObjectSpawn::Start() {
  if (SceneObject* original = Item.get()) {
    SceneObject* copy = world().Instantiate(*original, transform().position(), transform().rotation());
    copy->SendMessage("SetItemID", {std::any(ItemID)});
    copy->SendMessage("SetItemUID", {std::any(ItemUID)});
  }
  world().Destroy(&object());
}

}  // namespace norvo
