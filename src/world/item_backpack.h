#pragma once
// The bag a dead player leaves: a pick-up whose content is an item list text the server holds.
// The first character to use or touch it gets all of it, once; the bag then goes everywhere.
#include <string>

#include "items/item_data.h"

namespace norvo {

class ItemBackpack : public ItemData {
 public:
  std::string SyncItemdata;  // server only: the content as item list text

  void SetDropItem(std::string itemdata);
  void Pickup(Ref<CharacterSystem> character) override;

 private:
  PerInstance<bool> opened_;
};

}  // namespace norvo
