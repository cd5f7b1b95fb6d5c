#pragma once
// One hit, as hit rays, explosions and vehicle collisions pass it around.
#include <cstdint>

#include "platform/math/vector.h"

namespace norvo {

struct DamagePackage {
  Vec3 Position;
  Vec3 Direction;
  Vec3 Normal;
  uint8_t Damage = 0;
  int ID = -1;           // the attacker's NetID
  uint8_t Team = 0;      // the attacker's team; 0 = none
  uint8_t DamageType = 0;
};

}  // namespace norvo
