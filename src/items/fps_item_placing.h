#pragma once
// A placeable held in first person: a preview follows the spot the holder's camera aims at (the
// nearest collider within Ranged whose placing area takes this tool's keys) and the trigger asks
// the server to place the object there, or exactly on a snapping area's own object.
#include <optional>
#include <string>
#include <vector>

#include "items/fps_item_tool.h"
#include "platform/physics/physics_service.h"

namespace norvo {

class FPSItemPlacing : public FPSItemTool {
 public:
  Ref<SceneObject> ItemIndicator;  // template of the preview
  bool PlacingNormal = true;       // turn the object to face along the surface normal
  AudioClip SoundPlaced;
  float Ranged = 4;                // placing reach
  std::vector<std::string> KeyPair{""};
  Ref<SceneObject> preplacingObject;  // the preview copy
  Ref<SceneObject> objectToSnap;      // the object of a snapping area aimed at, or none

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnAction() override;
  SceneObject* ServerSpawned() const override { return Item.get(); }

  // The spot aimed at, if any (sets objectToSnap).
  std::optional<RaycastHit> GoundPlacing();
};

}  // namespace norvo
