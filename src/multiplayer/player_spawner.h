#pragma once
// A spawn point of players, placed in the level; its scale is the area a scattered point falls in.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class PlayerSpawner : public Component {
 public:
  Vec3 Offset{0, 1, 0};  // above the ground found under a scattered point

  // A point scattered over the spawner's area, on the ground below it.
  Vec3 SpawnPoint();
  Vec3 DetectGround(Vec3 position) const;
};

}  // namespace norvo
