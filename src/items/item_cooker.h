#pragma once
// A cooking station: a box players fill like a storage box, in which the server makes every
// recipe whose ingredients lie there, each at most once per its CraftTime (counted from its
// previous product), looking at most once per UpdateInterval.
#include <vector>

#include "items/item_crafter.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterInventory;

class ItemCooker : public NetworkBehaviour {
 public:
  Ref<CharacterInventory> inventory;  // found at start
  std::vector<ItemCrafter> ItemMixes;
  float UpdateInterval = 1;
  float timeTmp = 0;

  void Start() override;
  void Update() override;
};

}  // namespace norvo
