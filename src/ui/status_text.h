#pragma once
// A small status line in the corner of the screen: where the driven character is and how long
// the last frame took. A debugging aid: drawn only on a device told to show it.
#include <chrono>

#include "platform/engine/component.h"

namespace norvo {

class StatusText : public Component {
 public:
  Ref<Transform> target;  // whose position is shown; the local player's character when empty

  static void Show(World& world, bool shown);
  static bool Shown(World& world);

  void Update() override;
  void OnGUI() override;

 private:
  PerInstance<float> frameMs_;
  PerInstance<std::chrono::steady_clock::time_point> lastFrame_;
};

}  // namespace norvo
