#pragma once
// The held item's crosshair on the heads-up display: its own pictures for the normal and the
// zoomed view, and a hit marker shown for a moment after the local player's shot lands. Only the
// local player's own character writes into the display.
#include "platform/engine/component.h"
#include "platform/engine/data.h"

namespace norvo {

class FPSController;

class Crosshair : public Component {
 public:
  Ref<FPSController> fpsController;  // the holder's, found at start when not set
  AssetName<kTextureAsset> CrosshairImg;
  AssetName<kTextureAsset> CrosshairZoomImg;
  AssetName<kTextureAsset> CrosshairHit;
  float HitDuration = 0.2f;  // seconds the hit marker stays
  float timeTemp = -1e9f;    // when the last hit landed

  void Start() override;
  void LateUpdate() override;
  // A shot of the local player landed.
  void Hit();
  bool HitShown() const;
};

}  // namespace norvo
