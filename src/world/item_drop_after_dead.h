#pragma once
// A creature's loot: at its death the server may drop one of its items somewhere in the area
// its transform spans (x scale wide, z scale deep), on the ground.
#include <cstddef>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class ItemData;

class ItemDropAfterDead : public Component {
 public:
  float DropRate = 1;               // 0..1
  std::vector<Ref<ItemData>> Item;  // templates
  std::vector<int> DropNum;         // units per entry of Item
  Vec3 Offset{0, 0.1f, 0};

  // At the death ("DropItem"); only the server drops.
  void DropItem();

 private:
  int NumOf(size_t i) const;
};

}  // namespace norvo
