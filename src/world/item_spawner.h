#pragma once
// Loot on the server: world copies of catalogue items, spawned on every machine at whole-unit
// offsets inside the spawner's own box (centre its position, width its x scale, depth its z
// scale), on the ground below. Once mode makes one batch of 1..ItemMax items the first time a
// player comes closer than the x scale; refill mode keeps up to ItemMax alive, a full timeSpawn
// pause after one disappears from a full set.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class ItemData;

class ItemSpawner : public Component {
 public:
  std::string PlayerTag = "Player";
  bool SpawnByPlayerEnter = true;  // only while a player is near
  bool SpawnJustOnce = true;       // one batch, then never again
  bool SpawnOnStart = true;        // one item as the spawner starts on the server
  float timeSpawn = 120;           // pause between refills, seconds
  std::vector<Ref<ItemData>> Item;  // entries to choose from; empty: the whole catalogue
  int ItemMax = 3;
  Vec3 Offset{0, 0.1f, 0};         // above the ground point
  float timeTemp = 0;
  std::vector<Ref<SceneObject>> itemList;  // spawned so far; destroyed ones read empty
  bool alreadySpawned = false;
  bool full = false;
  int ObjectsNumber = 0;

  void Update() override;
  // One attempt (server): the item made, or none.
  SceneObject* Spawn();

 private:
  bool PlayerNear();
  PerInstance<bool> startedOnServer_;
};

// Where either spawner puts a thing: a whole-unit offset inside the box of `area`, then (when
// `onGround`) the ground straight below within 1000 units plus `offset`.
Vec3 SpawnPoint(World& world, const Transform& area, Vec3 offset, bool onGround);
// How many of `spawned` still exist.
int LiveCount(const std::vector<Ref<SceneObject>>& spawned);

}  // namespace norvo
