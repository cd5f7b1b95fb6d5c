/*
 * Registers PickupRelay's target RPC and callback method for replication.
 */
#include "item_fixture.h"

namespace norvo::testing {

NORVO_NETWORK_COMPONENT(PickupRelay, NetworkBehaviour) {
  type.targetRpcs<&Self::TargetReciveItemRpc>().methods<&Self::PickupItemCallback>();
}

}  // namespace norvo::testing
