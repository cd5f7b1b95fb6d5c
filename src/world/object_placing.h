#pragma once
// The identity of an object a player placed in the world (or that a save restored): which item
// was placed, the free data text given with it, and the object's own unique identifier, which
// the scene save stores and a storage box keys its content by. The server sets it on the fresh
// copy before the copy is spawned, so every machine has it from the object's first state; in the
// object's first frame the server also tells every client, which then sends the object
// "OnPlacingReady" for its other components.
#include <string>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class ObjectPlacing : public NetworkBehaviour {
 public:
  std::string ItemID;    // synchronised: the catalogue ID of the placed item
  std::string ItemData;  // synchronised: free data text given when it was placed
  std::string ItemUID;   // synchronised: this placed object's unique identifier

  void Start() override;

  // Also the messages "SetItemID", "SetItemData" and "SetItemUID".
  void SetItemID(std::string id) { SetSyncVar<&ObjectPlacing::ItemID>(std::move(id)); }
  void SetItemData(std::string data) { SetSyncVar<&ObjectPlacing::ItemData>(std::move(data)); }
  // The object's other components hear a new identifier as "OnItemUIDSet" (a storage box keys
  // its content by it).
  void SetItemUID(std::string uid);

  void RpcTellAllItemData(std::string itemID, std::string itemData, std::string itemUID);
};

}  // namespace norvo
