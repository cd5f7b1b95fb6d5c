#include "world/air_drop.h"

#include "ai/ai_manager.h"
#include "core/norvo.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "world/item_drops.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(AirDrop, NetworkBehaviour) {
  type.fields<&Self::Parachute, &Self::Item, &Self::ItemNum, &Self::Offset, &Self::PlayerTag, &Self::DistanceUnpack,
              &Self::rig, &Self::FloatForce>();
  type.syncVar<&Self::Landed, &Self::OnLanded>();
  type.methods<&Self::Spawn>();
}

void AirDrop::Awake() { GetComponentUnlessSet(rig); }

void AirDrop::FixedUpdate() {
  const SceneObject* parachute = Parachute.get();
  if (Rigidbody* body = rig.get(); body && isServer() && parachute && parachute->activeSelf())
    body->AddForce(Vec3{0, FloatForce, 0});
}

void AirDrop::OnCollisionEnter(const Collision& /*collision*/) {
  if (isServer() && !Landed) SetSyncVar<&AirDrop::Landed>(true);
}

void AirDrop::OnLanded(bool landed) {
  SetSyncVar<&AirDrop::Landed>(landed);
  if (SceneObject* parachute = Parachute.get(); parachute && landed) parachute->SetActive(false);
}

// Two players inside the distance in one frame unpack it once.
void AirDrop::Update() {
  AIManager* ai = Norvo::Of(world()).aiManager.get();
  if (!isServer() || unpackaged || !ai) return;
  const TargetCollector* players = ai->FindTargetTag(PlayerTag);
  if (!players) return;
  for (const Ref<SceneObject>& player : players->Targets)
    if (const SceneObject* p = player.get();
        p && Distance(p->transform().position(), transform().position()) < DistanceUnpack) {
      unpackaged = true;
      Spawn();
      return;
    }
}

void AirDrop::Spawn() {
  const ItemManager* catalogue = Norvo::Of(world()).itemManager.get();
  const std::vector<Ref<ItemData>>* from = !Item.empty() ? &Item : catalogue ? &catalogue->ItemsList : nullptr;
  if (!from || from->empty()) return;
  for (int n = 0; n < ItemNum; ++n) {
    const ItemData* item = (*from)[static_cast<size_t>(world().random.Range(0, static_cast<int>(from->size())))].get();
    const Vec3 at = DetectGround(AreaPoint(world(), transform()), Offset);
    if (item) SpawnItemPickup(world(), *item, item->NumTag, item->Quantity, at);
  }
}

}  // namespace norvo
