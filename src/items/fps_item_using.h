#pragma once
// A consumable held in first person: using it spends one unit and puts its effect object on the
// holder (the effect does the healing or feeding); when the last unit is gone the item held
// before it comes back in hand.
#include "items/fps_item_tool.h"

namespace norvo {

class FPSItemUsing : public FPSItemTool {
 public:
  bool AutoUse = false;  // used once as soon as it is taken in hand
  AudioClip SoundUse;

  void Start() override;
  void Use() override;
  void OnAction() override;
};

}  // namespace norvo
