#pragma once
// Networked objects on the server (crates, barrels, ...): every timeSpawn seconds one attempt,
// which spawns a template drawn from Obj at a whole-unit offset inside the spawner's box when
// fewer than ObjMax of its objects exist; the attempt counts for the timer whether or not it made
// one.
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class ObjectsSpawner : public Component {
 public:
  bool SpawnOnStart = true;
  float timeSpawn = 120;               // seconds between attempts
  std::vector<Ref<SceneObject>> Obj;   // networked templates
  int ObjMax = 3;
  Vec3 Offset{0, 0.1f, 0};
  bool PlaceOnGround = true;
  float timeTemp = 0;
  std::vector<Ref<SceneObject>> itemList;
  int ObjectsNumber = 0;

  void Awake() override;
  void Update() override;
  // One attempt (server): the object made, or none.
  SceneObject* Spawn();

 private:
  PerInstance<bool> startedOnServer_;
};

}  // namespace norvo
