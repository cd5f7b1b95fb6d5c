#pragma once
// A throwable held in first person: the primary trigger throws hard, the secondary softly, along
// the aim of the holder's camera. The server makes the thrown object (and credits it to the
// holder), so every machine sees the same throw.
#include "items/fps_item_tool.h"

namespace norvo {

class FPSItemThrow : public FPSItemTool {
 public:
  float Force1 = 15;  // primary throw
  float Force2 = 5;   // secondary throw
  AudioClip SoundThrow;
  int throwType = 0;  // 0 primary, 1 secondary

  void Trigger() override;
  void Trigger2() override;
  void OnAction() override;
  SceneObject* ServerSpawned() const override { return Item.get(); }
};

}  // namespace norvo
