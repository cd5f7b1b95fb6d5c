#include "ads/legacy_ads.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(AdController, Component) {
  type.methods<&Self::ADShowTable, &Self::ADShowNative, &Self::ADShowSceneNative, &Self::Cfunc>();
}
NORVO_COMPONENT(InterestitialShow, Component) {}
NORVO_COMPONENT(ADSPLASH, Component) {}
NORVO_COMPONENT(RewardedVideo, Component) {
  type.fields<&Self::InterstitialAdUnitID>().methods<&Self::ShowAds>();
}

void AdController::ADShowTable() { world().log().Info("--------------555555555"); }
void AdController::ADShowNative() { world().log().Info("--------------66666666"); }
void AdController::ADShowSceneNative() { world().log().Info("--------------888888888"); }
void AdController::Cfunc() { world().log().Info("--------------77777777"); }

void RewardedVideo::Awake() { world().DontDestroyOnLoad(&object()); }

void RewardedVideo::ShowAds() {
  world().log().Info("Foi");
  StartCoroutine(TempoADS());
}

Routine RewardedVideo::TempoADS() { co_await WaitSeconds{0}; }

}  // namespace norvo
