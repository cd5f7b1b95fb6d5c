#include "characters/damage_base.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(DamageBase, NetworkBehaviour) {
  type.syncVar("OwnerID", &DamageBase::OwnerID).syncVar("OwnerTeam", &DamageBase::OwnerTeam);
}

}  // namespace norvo
