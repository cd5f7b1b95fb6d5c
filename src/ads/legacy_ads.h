#pragma once
// Advertising components that older scenes still carry. They show nothing: the facade (AdEmpty)
// is what the game calls. They stay so that those scenes load and their buttons answer.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class AdController : public Component {
 public:
  void ADShowTable();
  void ADShowNative();
  void ADShowSceneNative();
  void Cfunc();
};

class InterestitialShow : public Component {};

class ADSPLASH : public Component {};

class RewardedVideo : public Component {
 public:
  std::string InterstitialAdUnitID;

  void Awake() override;
  void ShowAds();
  Routine TempoADS();
};

}  // namespace norvo
