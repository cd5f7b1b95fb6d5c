#pragma once
// Puts enemies into the world on the server, each spawned on every machine: on a timer while a
// player is within its radius (or always), or on demand (`Spawn(n)`: the match's bots). At most
// MaxObject of its enemies live at once; one killed frees its place once its body is gone. An
// enemy appears at a whole-unit offset inside one of the areas (objects whose position is the
// centre and whose x and z scale the size), else inside the spawner's own area, on the ground
// below. The spawner's x scale is also its wake-up radius. Its templates are registered as
// spawnable on every machine that loads it.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/random.h"
#include "platform/math/vector.h"

namespace norvo {

// Marks an object as an area enemies may appear in.
class SubSpawner : public Component {};

class EnemySpawner : public Component {
 public:
  bool AutoSpawn = false;
  std::vector<Ref<SceneObject>> ObjectSpawn;  // enemy templates, one drawn per spawn
  std::vector<Ref<SceneObject>> SubSpawner;   // areas
  float TimeSpawn = 3;
  int MaxObject = 10;
  std::string PlayerTag = "Player";
  bool PlayerEnter = true;  // works only while a player is within its radius
  float timetemp = 0;       // time of the last timed spawn
  int indexSpawn = 0;       // the template drawn last
  std::vector<Ref<SceneObject>> spawnList;  // every enemy it made
  bool OnActive = false;    // awake this frame

  void Awake() override;
  void Update() override;

  // One attempt: the enemy made, or none (no template, full, or not on the server).
  SceneObject* Spawn();
  // `number` attempts; none where nothing was made.
  std::vector<SceneObject*> Spawn(int number);
  // How many of its enemies still exist.
  int ObjectSpawnedCount() const;
  Vec3 DetectGround(Vec3 position) const;

  // Where in an area of that centre and scale an enemy may appear, before the ground is found:
  // whole units, x from -trunc(sx/2) up to but not including trunc(sx/2), z alike.
  static Vec3 OffsetIn(RandomSource& random, Vec3 centre, Vec3 scale);

 private:
  bool PlayerInside() const;
  // The area this spawn uses; false when the one drawn is gone.
  bool DrawArea(Vec3& centre, Vec3& scale);
};

}  // namespace norvo
