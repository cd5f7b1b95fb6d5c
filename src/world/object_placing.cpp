#include "world/object_placing.h"

#include "platform/engine/object.h"
#include "platform/replication/net_types.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ObjectPlacing, NetworkBehaviour) {
  type.syncVars<&Self::ItemID, &Self::ItemData, &Self::ItemUID>()
      .rpcs<&Self::RpcTellAllItemData>()
      .methods<&Self::SetItemID, &Self::SetItemData, &Self::SetItemUID>();
}

// Not at its spawn: the clients are told of the object after the server has started it, and a
// call before that would reach no copy.
void ObjectPlacing::Start() {
  if (isServer()) Rpc<&ObjectPlacing::RpcTellAllItemData>(ItemID, ItemData, ItemUID);
}

void ObjectPlacing::SetItemUID(std::string uid) {
  SetSyncVar<&ObjectPlacing::ItemUID>(uid);
  object().SendMessage("OnItemUIDSet", {std::any(std::move(uid))});
}

void ObjectPlacing::RpcTellAllItemData(std::string itemID, std::string itemData, std::string itemUID) {
  ItemID = std::move(itemID);
  ItemData = std::move(itemData);
  ItemUID = std::move(itemUID);
  object().SendMessage("OnPlacingReady");
}

}  // namespace norvo
