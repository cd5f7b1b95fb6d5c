#pragma once
// The game's advertising requests. The game never talks to an advertising provider itself: each
// request calls the host method of the same name, and the host answers later (if at all) through
// AdEmpty::ReceiveRewardFromAndroid. A host that lacks a method or fails is logged by the bridge
// and the game goes on: an advertisement is never what stands between the player and the game.
#include <string>
#include <string_view>

#include "platform/engine/world.h"

namespace norvo {

// The host methods that take no argument, each a request of the same name.
#define NORVO_AD_REQUESTS(X)                                                                           \
  X(ADShowKaiPing) X(ADShowBanner) X(ADShowNative) X(ADShowNative_IntervalTime) X(ADShowNative_IntervalNumber) \
  X(ADShowChaPing) X(ADShowQuit) X(ADShowMoreExciting) X(ADShowMobileType) X(YinSiZhengCe)

class AdvertisingSystem {
 public:
#define NORVO_AD_REQUEST(name) \
  static bool name(World& world) { return Request(world, #name); }
  NORVO_AD_REQUESTS(NORVO_AD_REQUEST)
#undef NORVO_AD_REQUEST

  // Asks the host for a rewarded advertisement; the host answers with `award` when it was watched.
  static bool ADShowReward(World& world, const std::string& award);
  // Calls the host method `method`; false (logged) when the host lacks it or it failed.
  static bool Request(World& world, std::string_view method);
};

}  // namespace norvo
