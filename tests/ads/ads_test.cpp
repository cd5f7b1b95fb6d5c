// The advertising facade: what each host answer runs, when the clock stops and comes back, one
// facade per run, the menus' requests in order, and the desktop host's rules.
#include <gtest/gtest.h>

#include "../support/test_data.h"
#include "ads/ad_empty.h"
#include "ads/desktop_host_rules.h"
#include "platform/host/desktop_host.h"
#include "platform/ui/button.h"

namespace norvo::testing {
namespace {

struct Facade : ::testing::Test {
  Facade() : scope(world) {
    ads = world.CreateObject("AdEmpty")->AddComponent<AdEmpty>();
    host = dynamic_cast<DesktopHost*>(&world.service<HostBridge>().currentActivity());
  }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    for (const auto& c : host->calls()) out.push_back(c.method + (c.argument ? "(" + *c.argument + ")" : ""));
    return out;
  }
  void answer(const std::string& s) {
    world.service<HostBridge>().Send({"AdEmpty", "AdEmpty", "ReceiveRewardFromAndroid", s});
    world.Tick(0.02f);
  }
  World world;
  World::Scope scope;
  AdEmpty* ads = nullptr;
  DesktopHost* host = nullptr;
};

TEST_F(Facade, EachAnswerRunsOnlyItsOwnActionAndGivesTheClockBack) {
  struct Case {
    std::string answer;
    int yesRuns, newCharacterRuns;
    bool yesKept, newCharacterKept;
  };
  const Case cases[] = {
      {"Btn_Yes", 1, 0, false, true},
      {"NewCharacter", 0, 1, true, false},
      {"fail", 0, 0, true, true},
      {"Btn_Yes fail: no fill", 0, 0, true, true},
      {"something else", 0, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    int yes = 0, unlock = 0;
    ads->Btn_NewCharacter([&] { ++unlock; });
    ads->Btn_Yes([&] { ++yes; });
    EXPECT_EQ(world.time.timeScale, 0) << "a game played alone waits for the advertisement";
    answer(c.answer);
    EXPECT_EQ(yes, c.yesRuns);
    EXPECT_EQ(unlock, c.newCharacterRuns);
    EXPECT_EQ(static_cast<bool>(*ads->onYes), c.yesKept);
    EXPECT_EQ(static_cast<bool>(*ads->onNewCharacter), c.newCharacterKept);
    const bool ended = c.answer != "NewCharacter" && c.answer != "something else";
    EXPECT_EQ(world.time.timeScale, ended ? 1 : 0);
    world.time.timeScale = 1;
    answer("Btn_Yes");  // whatever was kept runs once, and no more
    answer("NewCharacter");
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(unlock, 1);
  }
  EXPECT_TRUE(ads->AdTag);
}

TEST_F(Facade, ARewardNobodyAskedForLeavesTheClockAlone) {
  world.time.timeScale = 0.5f;  // slowed by something else
  answer("Btn_Yes");
  EXPECT_EQ(world.time.timeScale, 0.5f);
}

TEST_F(Facade, NoAnswerRefusalOrNoGivesTheClockBack) {
  ads->RewardTimeout = 3;
  ads->Btn_Yes([] {});
  for (int i = 0; i < 25; ++i) world.Tick(0.1f);
  EXPECT_EQ(world.time.timeScale, 0) << "still waiting";
  for (int i = 0; i < 6; ++i) world.Tick(0.1f);
  EXPECT_EQ(world.time.timeScale, 1) << "a host that never answers";

  host->Refuse("ADShowReward");
  ads->Btn_Yes([] {});
  EXPECT_EQ(world.time.timeScale, 1) << "a host without rewards";

  // The dialog's own buttons: Yes asks for the reward with nothing stored, No ends it.
  SceneObject* canvas = world.CreateObject("CustomCanvas");
  canvas->transform().SetParent(&ads->transform());
  SceneObject* panel = world.CreateObject("Panel");
  panel->transform().SetParent(&canvas->transform());
  SceneObject* dialog = world.CreateObject("RewardDialog");
  dialog->transform().SetParent(&panel->transform());
  for (const char* name : {"Button_Yes", "Button_No"}) {
    SceneObject* b = world.CreateObject(name);
    b->transform().SetParent(&dialog->transform());
    b->AddComponent<UIButton>();
  }
  ASSERT_EQ(ads->RewardDialog(), dialog);
  dialog->transform().Find("Button_Yes")->object().GetComponent<UIButton>()->Press();
  EXPECT_EQ(calls().back(), "ADShowReward(Btn_Yes)");
  EXPECT_EQ(world.time.timeScale, 1) << "the host lacks ADShowReward still";
  world.service<HostBridge>().setHost(std::make_unique<DesktopHost>(world));
  host = dynamic_cast<DesktopHost*>(&world.service<HostBridge>().currentActivity());
  dialog->transform().Find("Button_Yes")->object().GetComponent<UIButton>()->Press();
  EXPECT_EQ(world.time.timeScale, 0);
  dialog->transform().Find("Button_No")->object().GetComponent<UIButton>()->Press();
  EXPECT_EQ(world.time.timeScale, 1);
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_EQ(calls().back(), "ADShowChaPing");
}

TEST_F(Facade, TheSecondFacadeDestroysItself) {
  LogCapture log(world.log());
  SceneObject* second = world.CreateObject("AdEmpty (2)");
  second->AddComponent<AdEmpty>();
  world.Tick(0.02f);
  EXPECT_EQ(log.count("销毁自身"), 1);
  EXPECT_EQ(AdEmpty::Instance(world), ads);
  EXPECT_EQ(world.FindObjectsOfType<AdEmpty>(true).size(), 1u);
  EXPECT_EQ(second->GetComponent<AdEmpty>(), nullptr);
}

TEST_F(Facade, TheLoadingPanelShowsForTwoSecondsAroundAnAdvertisement) {
  SceneObject* canvas = world.CreateObject("Canvas");
  canvas->tag = "CustomCanvas";
  SceneObject* panel = world.CreateObject("Panel_Loading");
  panel->transform().SetParent(&canvas->transform());
  panel->SetActive(false);
  ads->ShowLoadingPanel();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(calls(), (std::vector<std::string>{"ADShowNative"}));
  for (int i = 0; i < 19; ++i) world.Tick(0.1f);
  EXPECT_TRUE(panel->activeSelf());
  for (int i = 0; i < 3; ++i) world.Tick(0.1f);
  EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Facade, DesktopHostRules) {
  std::string error;
  EXPECT_TRUE(ApplyDesktopHostRules(*host, "ADShowReward=reward@1; ADShowNative=fail\nADShowQuit=refuse;ADShowBanner=silent",
                                    error))
      << error;
  int yes = 0;
  ads->Btn_Yes([&] { ++yes; });
  for (int i = 0; i < 5; ++i) world.Tick(0.1f);
  EXPECT_EQ(yes, 0) << "the answer comes after its delay";
  for (int i = 0; i < 7; ++i) world.Tick(0.1f);
  EXPECT_EQ(yes, 1);
  EXPECT_FALSE(AdvertisingSystem::ADShowQuit(world));
  EXPECT_TRUE(AdvertisingSystem::ADShowBanner(world));

  for (const char* bad : {"ADShowReward", "=reward", "ADShowReward=maybe", "ADShowReward=reward@soon",
                          "ADShowReward=reward@-1", "*=reward", "ADShowNative=fail;ADShowQuit=no"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(ApplyDesktopHostRules(*host, bad, error));
    EXPECT_FALSE(error.empty());
  }
  EXPECT_TRUE(AdvertisingSystem::ADShowNative(world)) << "a malformed set of rules applies none of them";
  EXPECT_TRUE(ApplyDesktopHostRules(*host, "*=refuse", error));
  EXPECT_FALSE(AdvertisingSystem::ADShowNative(world));
}

}  // namespace
}  // namespace norvo::testing
