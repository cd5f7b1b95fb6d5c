#pragma once
// A purchase panel: one row per item on sale with its icon, name and a "Buy" button. A purchase
// asks the server for one unit, which it gives to a living buyer standing within reach of a shop
// of its own world that offers the item.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class ItemData;

class ItemShop : public Component {
 public:
  std::vector<Ref<ItemData>> Items;  // catalogue entries on sale

  void Start() override;
  void OnDestroy() override;
  void OnGUI() override;
  // The local player's playing character asks for one unit of `item`.
  void Buy(ItemData* item);

 private:
  void Offer(int change);
  PerInstance<bool> offered_;
};

}  // namespace norvo
