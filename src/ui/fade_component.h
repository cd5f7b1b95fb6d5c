#pragma once
// A full-screen picture over everything that fades toward a target opacity, and the loading
// picture while a networked game is being joined and its scene has not arrived yet.
#include "platform/engine/component.h"
#include "platform/engine/data.h"

namespace norvo {

class FadeComponent : public Component {
 public:
  AssetName<kTextureAsset> BG;
  AssetName<kTextureAsset> LoadingBG;
  float Alpha = 0;
  float alphaTarget = 0;
  float Delay = 0.5f;  // how fast Alpha follows: the share of the way per second

  void Fade(float start, float end, float delay);
  void Fade(float start, float end) { Fade(start, end, 1); }

  void Update() override;
  void OnGUI() override;

 private:
  bool joining() const;
};

}  // namespace norvo
