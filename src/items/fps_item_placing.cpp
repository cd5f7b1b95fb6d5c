#include "items/fps_item_placing.h"

#include <algorithm>

#include "characters/character_system.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "items/placing_area.h"

namespace norvo {

NORVO_COMPONENT(FPSItemPlacing, FPSItemTool) {
  type.fields<&Self::ItemIndicator, &Self::PlacingNormal, &Self::SoundPlaced, &Self::Ranged, &Self::KeyPair>()
      .nonNegative<&Self::Ranged>();
  type.fields<&Self::preplacingObject, &Self::objectToSnap>();
}

void FPSItemPlacing::Start() {
  FPSItemTool::Start();
  if (SceneObject* indicator = ItemIndicator.get())
    preplacingObject = Ref<SceneObject>(
        world().Instantiate(*indicator, transform().position(), indicator->transform().rotation()));
}

void FPSItemPlacing::OnDestroy() {
  // The preview is created without a parent, so it wouldn't go away together with the item.
  if (SceneObject* preview = preplacingObject.get()) world().Destroy(preview);
}

// The engine returns all hits in no order: nearest first, so nothing is placed behind a wall.
std::optional<RaycastHit> FPSItemPlacing::GoundPlacing() {
  // Cleared first, or a miss would leave the snapping object of an earlier aim in place.
  objectToSnap = nullptr;
  Transform* aim = AimPoint();
  if (!aim) return std::nullopt;
  std::vector<RaycastHit> hits = Physics::RaycastAll(aim->position(), aim->forward(), Ranged);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  for (const RaycastHit& hit : hits) {
    PlacingArea* area = hit.collider ? hit.collider->GetComponent<PlacingArea>() : nullptr;
    if (!area || !area->KeyPairChecker(KeyPair)) continue;
    if (area->Snap) objectToSnap = Ref<SceneObject>(&area->object());
    return hit;
  }
  return std::nullopt;
}

void FPSItemPlacing::Update() {
  SceneObject* preview = preplacingObject.get();
  // Without a preview no aiming happens here; OnAction aims for itself, so placing doesn't depend
  // on an indicator.
  if (!preview) return;
  const std::optional<RaycastHit> spot = GoundPlacing();
  preview->SetActive(spot.has_value());
  if (!spot) return;
  Transform& t = preview->transform();
  if (SceneObject* snap = objectToSnap.get()) {
    t.setPosition(snap->transform().position());
    t.setRotation(snap->transform().rotation());
    return;
  }
  t.setPosition(spot->point);
  // The forward axis follows the normal: on a level floor, normal (0, 1, 0), the object's forward
  // points straight up.
  if (PlacingNormal) t.setRotation(Quat::LookRotation(spot->normal));
}

void FPSItemPlacing::OnAction() {
  // Aims afresh instead of reusing the preview's pose, since the holder may have turned since the
  // last update. With no spot it returns before Spend.
  const std::optional<RaycastHit> spot = GoundPlacing();
  if (!spot) return;
  if (SceneObject* placed = Item.get()) {
    Vec3 position = spot->point;
    Quat rotation = PlacingNormal ? Quat::LookRotation(spot->normal) : placed->transform().rotation();
    if (SceneObject* snap = objectToSnap.get()) {
      position = snap->transform().position();
      rotation = snap->transform().rotation();
    }
    // The request carries the item's identity and final pose, with snapping already applied,
    // rather than the object itself.
    if (CharacterSystem* holder = character.get()) holder->Command<&CharacterSystem::CmdRequestSpawnObject>(position, rotation, ItemID, std::string());
    PlayOnce(audioSource.get(), SoundPlaced);
  }
  Spend();
}

}  // namespace norvo
