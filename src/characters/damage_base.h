#pragma once
// Tags a thrown or exploding object with the thrower: the server sets both when it spawns it.
#include <cstdint>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class DamageBase : public NetworkBehaviour {
 public:
  int OwnerID = -1;       // synchronised, bit 1: the thrower's NetID
  uint8_t OwnerTeam = 0;  // synchronised, bit 2

  void NetworkOwnerID(int v) { SetSyncVar<&DamageBase::OwnerID>(v); }
  void NetworkOwnerTeam(uint8_t v) { SetSyncVar<&DamageBase::OwnerTeam>(v); }
};

}  // namespace norvo
