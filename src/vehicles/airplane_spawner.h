#pragma once
// The level's marker round which the drop airplanes appear: each starts somewhere on a circle
// of the marker's x scale round it, raised by Offset. The level also fits each flight to its map
// here: how far a flight goes before everyone aboard is out, and before the airplane is gone.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class AirplaneSpawner : public Component {
 public:
  Vec3 Offset{0, 1, 0};
  float FlyDistance = 1000;   // from the start point to the airplane's removal
  float EjectDistance = 500;  // from the start point to the moment every seat is emptied

  // Marker position + Offset + (c.x, 0, c.y) x the marker's x scale, c a random direction.
  Vec3 SpawnPoint();
};

}  // namespace norvo
