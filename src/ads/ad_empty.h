#pragma once
// The facade the rest of the game calls for advertisements, one per run: it forwards requests to
// the host, keeps what a rewarded advertisement is to unlock until the host reports it watched,
// and owns the menu's reward dialog and loading panel.
//
// While a reward is asked for, a game played alone is paused; whatever ends the request — the
// reward, a failure, the player's No, or no answer within RewardTimeout seconds — gives the
// clock back. A game other machines share is never paused for an offer.
#include <functional>
#include <string>

#include "ads/advertising_system.h"
#include "platform/engine/component.h"

namespace norvo {

class AdEmpty : public Component {
 public:
  using Action = std::function<void()>;

  bool AdTag = false;          // a rewarded advertisement has been asked for
  float delayShowTime = 30;    // no operation reads these two
  float loopShowTime = 30;
  float RewardTimeout = 60;    // real seconds a paused game waits for the host's answer
  Ref<SceneObject> rewardDialog;
  Ref<SceneObject> canvas;
  Ref<SceneObject> panel_loading;
  PerInstance<Action> onYes;
  PerInstance<Action> onNewCharacter;

  // The live facade of a world; nullptr when there is none.
  static AdEmpty* Instance(World& world);

  void Awake() override;
  void Update() override;

#define NORVO_AD_FORWARD(name) \
  void name() { AdvertisingSystem::name(world()); } \
  static void name##_Static(World& world) { AdvertisingSystem::name(world); }
  NORVO_AD_REQUESTS(NORVO_AD_FORWARD)
#undef NORVO_AD_FORWARD

  void EnableShowBanner() { EnableShowBanner_Static(world()); }
  void DisableShowBanner() { DisableShowBanner_Static(world()); }
  static void EnableShowBanner_Static(World& world) { AdvertisingSystem::Request(world, "EnableShowBanner"); }
  static void DisableShowBanner_Static(World& world) { AdvertisingSystem::Request(world, "DisableShowBanner"); }
  void ADShowReward(std::string award);
  // Asks for the "Btn_Yes" reward; `action` runs when the host reports it watched.
  void Btn_Yes(Action action);
  // Asks for the "NewCharacter" reward without pausing; `action` runs when it is watched.
  void Btn_NewCharacter(Action action);
  void Btn_No();
  void SetAdTagToTrue() { AdTag = true; }
  // The host's answer to a reward request.
  void ReceiveRewardFromAndroid(std::string rewardIndex);
  void ShowLoadingPanel();

  // The scene objects, looked up on first use and again while missing.
  SceneObject* Canvas();
  SceneObject* LoadingPanel();
  SceneObject* RewardDialog();

 private:
  void requestReward(const std::string& award, bool pause);
  void resumeTime();
  Routine loadingSequence();
  PerInstance<bool> live_;  // the one facade of the world; a copy of it is not
  // Set while this facade holds the game paused for a reward; the real time it gives up waiting.
  PerInstance<bool> paused_;
  PerInstance<double> pauseDeadline_;
};

}  // namespace norvo
