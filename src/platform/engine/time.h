#pragma once
// Clocks of one world. All values are seconds.
#include <cstdint>

namespace norvo {

struct Time {
  double time = 0;                   // scaled game time since the world began
  float deltaTime = 0;               // scaled length of this frame (the fixed step inside FixedUpdate)
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;      // physics step
  double fixedTime = 0;              // game time of the last physics step
  float timeScale = 1;
  float maximumDeltaTime = 0.3333333f;  // longer frames are cut so physics cannot spiral
  double levelLoadTime = 0;          // game time when the last scene finished loading
  double realtimeSinceStartup = 0;   // unscaled time since the world began
  uint64_t frameCount = 0;
  bool inFixedStep = false;

  double timeSinceLevelLoad() const { return time - levelLoadTime; }
};

}  // namespace norvo
