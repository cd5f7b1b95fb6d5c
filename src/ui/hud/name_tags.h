#pragma once
// The names of the other players over their heads, for those in front of the camera within
// Range; computer characters, which have no name, carry none.
#include "platform/engine/component.h"

namespace norvo {

class NameTags : public Component {
 public:
  float Range = 60;          // world units from the camera
  float HeadHeight = 2.1f;   // above the character's feet

  void OnGUI() override;
};

}  // namespace norvo
