#pragma once
// A small status line in the corner of the screen: where the driven character is and how long
// the last frame took.
#include <chrono>

#include "platform/engine/component.h"

namespace norvo {

class StatusText : public Component {
 public:
  Ref<Transform> target;  // whose position is shown; the local player's character when empty
  void Update() override;
  void OnGUI() override;

 private:
  PerInstance<float> frameMs_;
  PerInstance<std::chrono::steady_clock::time_point> lastFrame_;
};

}  // namespace norvo
