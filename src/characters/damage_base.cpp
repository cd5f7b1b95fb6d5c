/*
 * Registers the thrower's id and team of DamageBase as synchronised values.
 */
#include "characters/damage_base.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(DamageBase, NetworkBehaviour) {
  type.syncVars<&Self::OwnerID, &Self::OwnerTeam>();
}

}  // namespace norvo
