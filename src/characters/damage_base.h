#pragma once
// Tags a thrown or exploding object with the thrower: the server sets both when it spawns it.
#include <cstdint>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class DamageBase : public NetworkBehaviour {
 public:
  int OwnerID = -1;       // synchronised: the thrower's NetID
  uint8_t OwnerTeam = 0;  // synchronised

};

}  // namespace norvo
