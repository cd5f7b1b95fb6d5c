#include "ads/ad_empty.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "ui/kit/panels_manager.h"

namespace norvo {

NORVO_COMPONENT(AdEmpty, Component) {
  type.fields<&Self::AdTag, &Self::delayShowTime, &Self::loopShowTime, &Self::RewardTimeout>()
      .nonNegative<&Self::RewardTimeout>()
      .methods<&Self::ADShowKaiPing, &Self::ADShowBanner, &Self::ADShowNative, &Self::ADShowNative_IntervalTime,
               &Self::ADShowNative_IntervalNumber, &Self::ADShowChaPing, &Self::ADShowQuit,
               &Self::ADShowMoreExciting, &Self::ADShowMobileType, &Self::YinSiZhengCe, &Self::EnableShowBanner,
               &Self::DisableShowBanner, &Self::ADShowReward, &Self::Btn_No, &Self::SetAdTagToTrue,
               &Self::ReceiveRewardFromAndroid, &Self::ShowLoadingPanel>();
}

AdEmpty* AdEmpty::Instance(World& world) {
  for (AdEmpty* facade : world.FindObjectsOfType<AdEmpty>(true))
    if (*facade->live_) return facade;
  return nullptr;
}

// A later facade (the menu's, when the menu comes back) gives way to the first. Only the
// component goes: the object may carry what else the scene put on it.
void AdEmpty::Awake() {
  world().log().Info("awake()...");
  if (AdEmpty* other = Instance(world()); other && other != this) {
    world().log().Info("销毁自身");
    world().Destroy(this);
    return;
  }
  world().log().Info("赋值自身instance");
  *live_ = true;
  world().DontDestroyOnLoad(&object());
}

// A host that never answers must not leave a game stopped for good.
void AdEmpty::Update() {
  if (*paused_ && world().time.realtimeSinceStartup >= *pauseDeadline_) {
    world().log().Warning("No answer to the reward request within " + std::to_string(RewardTimeout) +
                          " s; the game goes on");
    resumeTime();
  }
}

void AdEmpty::ADShowReward(std::string award) {
  AdTag = true;
  AdvertisingSystem::ADShowReward(world(), award);
}

void AdEmpty::requestReward(const std::string& award, bool pause) {
  if (pause && GameMayPause(world())) {
    world().time.timeScale = 0;
    *paused_ = true;
    *pauseDeadline_ = world().time.realtimeSinceStartup + RewardTimeout;
  }
  AdTag = true;
  // A host that cannot show the advertisement will never answer: the game goes on at once.
  if (!AdvertisingSystem::ADShowReward(world(), award)) resumeTime();
}

void AdEmpty::Btn_Yes(Action action) {
  *onYes = std::move(action);
  requestReward("Btn_Yes", true);
}

void AdEmpty::Btn_NewCharacter(Action action) {
  *onNewCharacter = std::move(action);
  requestReward("NewCharacter", false);
}

void AdEmpty::Btn_No() {
  if (SceneObject* dialog = RewardDialog()) dialog->SetActive(false);
  resumeTime();
  ADShowChaPing();
}

void AdEmpty::resumeTime() {
  if (!*paused_) return;
  *paused_ = false;
  world().time.timeScale = 1;
}

namespace {

// An action runs once: it is forgotten before it runs, so that it may ask for the next reward.
void RunOnce(AdEmpty::Action& pending) {
  AdEmpty::Action run = std::move(pending);
  pending = nullptr;
  run();
}

}  // namespace

void AdEmpty::ReceiveRewardFromAndroid(std::string s) {
  world().log().Info("Reward answer: " + s);
  if (s.find("fail") != std::string::npos) {
    resumeTime();  // the action stays for a later answer
  } else if (s == "NewCharacter") {
    if (*onNewCharacter) RunOnce(*onNewCharacter);
  } else if (s == "Btn_Yes") {
    resumeTime();
    if (!*onYes) return;
    world().time.timeScale = 1;
    RunOnce(*onYes);
  }
}

void AdEmpty::ShowLoadingPanel() { StartCoroutine(loadingSequence()); }

Routine AdEmpty::loadingSequence() {
  if (SceneObject* panel = LoadingPanel()) panel->SetActive(true);
  ADShowNative();
  co_await WaitRealSeconds{2};
  if (SceneObject* panel = LoadingPanel()) panel->SetActive(false);
}

SceneObject* AdEmpty::Canvas() {
  if (!canvas) {
    if (Transform* child = transform().Find("CustomCanvas"))
      canvas = Ref<SceneObject>(&child->object());
    else
      canvas = Ref<SceneObject>(world().FindWithTag("CustomCanvas"));
  }
  return canvas.get();
}

SceneObject* AdEmpty::LoadingPanel() {
  if (!panel_loading)
    if (SceneObject* c = Canvas())
      if (Transform* panel = c->transform().Find("Panel_Loading")) panel_loading = Ref<SceneObject>(&panel->object());
  return panel_loading.get();
}

SceneObject* AdEmpty::RewardDialog() {
  if (rewardDialog) return rewardDialog.get();
  SceneObject* c = Canvas();
  Transform* dialog = c ? c->transform().Find("Panel/RewardDialog") : nullptr;
  if (!dialog) return nullptr;
  rewardDialog = Ref<SceneObject>(&dialog->object());
  Ref<AdEmpty> self(this);
  if (Transform* no = dialog->Find("Button_No"))
    if (UIButton* button = no->object().GetComponent<UIButton>())
      button->onClick.AddListener([self] {
        if (AdEmpty* facade = self.get()) facade->Btn_No();
      });
  if (Transform* yes = dialog->Find("Button_Yes"))
    if (UIButton* button = yes->object().GetComponent<UIButton>())
      button->onClick.AddListener([self] {
        if (AdEmpty* facade = self.get()) facade->Btn_Yes(nullptr);
      });
  return rewardDialog.get();
}

}  // namespace norvo
