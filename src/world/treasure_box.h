#pragma once
// A box that breaks: at its death the server may leave one of its items, as the template has
// it, on the ground under it.
#include <vector>

#include "characters/damage_manager.h"

namespace norvo {

class ItemData;

class TreasureBox : public DamageManager {
 public:
  float DropRate = 1;
  std::vector<Ref<ItemData>> Item;  // templates
  Vec3 Offset{0, 0.1f, 0};

  void OnThisThingDead() override;
  void Spawn();
};

}  // namespace norvo
