#pragma once
// Automatic fire for touch play: the held item fires for as long as the camera looks at
// something tagged "Atirar" within rangetiro, and stops when it looks away.
#include "platform/engine/component.h"

namespace norvo {

class Camera;
class FPSController;
class UIImage;

class Raycast : public Component {
 public:
  Ref<UIImage> Barra;               // found by its object name "Barra" when not set
  Ref<norvo::Camera> Camera;        // the main camera when not set
  float rangetiro = 100;            // reach of the fire test
  float rangepick = 2.5f;           // no game logic reads it
  float TempoTotal = 1.5f;          // no game logic reads it
  Ref<FPSController> fpsControle;   // the local player's when not set

  void Update() override;
};

}  // namespace norvo
