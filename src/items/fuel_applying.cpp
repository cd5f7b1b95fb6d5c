#include "items/fuel_applying.h"

#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(FuelApplying, Component) { type.fields<&Self::FuelPlus, &Self::MinDistance>(); }

namespace {
// Cars are found by the message they answer: the vehicles lie beyond what items may include.
bool AnswersFuel(const SceneObject& object) {
  for (const auto& c : object.components())
    if (c && c->type().findMethod("ApplyFuel", 1)) return true;
  return false;
}
}  // namespace

bool FuelApplying::RefuelNearest(World& world, Vec3 at, float fuel, float minDistance) {
  SceneObject* best = nullptr;
  float bestDistance = minDistance;
  for (SceneObject* object : world.objects())
    if (object->activeInHierarchy() && AnswersFuel(*object))
      if (const float d = Distance(object->transform().position(), at); d < bestDistance) {
        best = object;
        bestDistance = d;
      }
  if (best) best->SendMessage("ApplyFuel", {std::any(fuel)});
  return best != nullptr;
}

// Made as a child of its holder, it refuels and goes; standing alone it waits as it is.
void FuelApplying::Start() {
  Transform& root = transform().root();
  if (&root == &transform()) return;
  CharacterInventory* holder = root.object().GetComponent<CharacterInventory>();
  if (world().service<NetworkPeer>().isServer())
    RefuelNearest(world(), transform().position(), FuelPlus, MinDistance);
  else if (holder)
    holder->Command<&CharacterInventory::CmdApplyFuel>();
  world().Destroy(&object());
}

}  // namespace norvo
