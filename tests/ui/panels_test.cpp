// The panel switcher: one page open at a time, back to the page before or to an explicit target,
// toggles, close animations that keep a page up until they end, and the pause menu's clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_data.h"
#include "platform/animation/animator.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "ui/kit/panels_manager.h"

namespace norvo::testing {
namespace {

// "Fading" opens, stands, and once "Open" goes false plays a close whose end reports Closed.
const char* kPanelAnimation = R"({
  "parameters": [{"name": "Open", "type": "bool"}],
  "default": "Opening",
  "states": [
    {"name": "Opening", "duration": 0.1, "transitions": [{"to": "Shown", "exitTime": 1}]},
    {"name": "Shown", "loop": true,
     "transitions": [{"to": "Closing", "conditions": [{"parameter": "Open", "mode": "ifnot"}]}]},
    {"name": "Closing", "duration": 0.2, "events": [{"time": 1, "function": "Closed"}]}]})";

const char* kScene = R"({"objects": [
  {"name": "Menu", "components": [{"type": "PanelsManager", "Pages": [
      {"ref": "home"}, {"ref": "levels"}, {"ref": "fading"}, {"ref": "pause"}, {"ref": "levels2"}]}],
   "children": [
    {"id": "home", "name": "Home"},
    {"id": "levels", "name": "Levels", "active": false},
    {"id": "fading", "name": "Fading", "active": false, "components": [{"type": "Animator", "controller": "panel"}]},
    {"id": "pause", "name": "InGameMenu", "active": false},
    {"id": "levels2", "name": "Levels", "active": false}]}]})";

struct Panels : ::testing::Test {
  Panels() : world(WorldOptions{}.withData(data.dir())) {
    data.write("animation/panel.json", kPanelAnimation);
    data.scene("menu", kScene);
    EXPECT_TRUE(world.scenes().LoadScene("menu"));
    steps(1);
    menu = world.FindObjectOfType<PanelsManager>();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }
  PanelInstance& page(const std::string& name) { return *menu->FindPanel(name); }
  std::string current() const { return menu->currentPanel ? menu->currentPanel->object().name : "none"; }
  // The names of the pages that are up, in Pages order.
  std::vector<std::string> up() const {
    std::vector<std::string> names;
    for (const auto& o : menu->Pages)
      if (o->activeSelf()) names.push_back(o->name);
    return names;
  }

  TestData data;
  World world;
  World::Scope scope{world};
  PanelsManager* menu = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(Panels, TheStartPageIsOpenAtCreationAndEveryPageCarriesAnInstance) {
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(up(), Names{"Home"});
  EXPECT_EQ(current(), "Home");
  for (const auto& o : menu->Pages) EXPECT_NE(o->GetComponent<PanelInstance>(), nullptr) << o->name;
  EXPECT_TRUE(menu->IsPanelOpened("Home"));
  EXPECT_FALSE(menu->IsPanelOpened("Levels"));
}

TEST_F(Panels, OpeningRemembersThePageBeforeAndBackWalksThemWithAWarning) {
  LogCapture log(world.log());
  menu->OpenPanelByName("Levels");
  EXPECT_EQ(up(), Names{"Levels"}) << "the first page of that name, the others shut";
  EXPECT_EQ(current(), "Levels");
  menu->OpenPanelByName("InGameMenu");
  EXPECT_EQ(page("InGameMenu").PanelBefore.get(), &page("Levels"));

  menu->OpenPreviousPanel();
  EXPECT_EQ(up(), Names{"Levels"});
  EXPECT_EQ(current(), "Levels");
  EXPECT_EQ(log.count(LogLevel::Warning, "jiesuan9990000 Home"), 1) << "the new current page's own page before";

  menu->OpenPreviousPanel();
  EXPECT_EQ(up(), Names{"Home"});
  EXPECT_EQ(log.count(LogLevel::Warning, "jiesuan9990000 "), 1) << "Home was opened from no page";

  log.clear();
  menu->OpenPreviousPanel();
  EXPECT_EQ(up(), Names{"Home"}) << "with neither a back target nor a page before, nothing happens";
  EXPECT_TRUE(log.texts().empty());
}

TEST_F(Panels, AnExplicitBackTargetWinsOnceAndOpeningWithoutSavingKeepsThePageBefore) {
  menu->OpenPanelByName("Levels");
  menu->SetPreviousPanel(&page("InGameMenu"));
  menu->OpenPreviousPanel();
  EXPECT_EQ(up(), Names{"InGameMenu"});
  EXPECT_EQ(current(), "InGameMenu");
  EXPECT_EQ(menu->setPreviousPanel.get(), nullptr) << "used once";

  menu->OpenPanelByNameNoPreviousSave("Levels");
  EXPECT_EQ(current(), "Levels");
  EXPECT_EQ(page("Levels").PanelBefore.get(), &page("Home")) << "still the page it was first opened from";
  menu->OpenPreviousPanel();
  EXPECT_EQ(current(), "Home");
}

TEST_F(Panels, TogglingOpensAndClosesAndNamesOfNoPageChangeNothing) {
  EXPECT_TRUE(menu->TogglePanelByName("Levels"));
  EXPECT_EQ(up(), Names{"Levels"});
  EXPECT_FALSE(menu->TogglePanelByName("Levels"));
  EXPECT_EQ(up(), Names{});
  EXPECT_EQ(current(), "none") << "closing leaves no page current";

  menu->OpenPanelByName("Home");
  for (const char* unknown : {"Nowhere", "home", ""}) {
    menu->OpenPanelByName(unknown);
    menu->OpenPanelByNameNoPreviousSave(unknown);
    menu->ClosePanelByName(unknown);
    EXPECT_FALSE(menu->TogglePanelByName(unknown)) << unknown;
    EXPECT_FALSE(menu->IsPanelOpened(unknown)) << unknown;
    EXPECT_EQ(up(), Names{"Home"}) << unknown;
    EXPECT_EQ(current(), "Home") << unknown;
  }
}

TEST_F(Panels, AnAnimatedPageStaysUpUntilItsCloseAnimationReportsClosed) {
  menu->OpenPanelByName("Fading");
  steps(10);
  ASSERT_EQ(page("Fading").GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).name, "Shown");

  menu->OpenPanelByName("Home");
  EXPECT_EQ(up(), (Names{"Home", "Fading"})) << "its close animation plays first";
  steps(5);
  EXPECT_EQ(up(), (Names{"Home", "Fading"}));
  EXPECT_FALSE(page("Fading").isClosed);
  steps(10);
  EXPECT_EQ(up(), Names{"Home"}) << "0.2 s of closing, then Closed";
  EXPECT_TRUE(page("Fading").isClosed);
}

TEST_F(Panels, ReopeningAnAnimatedPageStartsItsAnimationAfresh) {
  menu->OpenPanelByName("Fading");
  steps(10);
  Animator* first = page("Fading").GetComponent<Animator>();
  menu->OpenPanelByName("Home");
  steps(15);
  ASSERT_EQ(up(), Names{"Home"});

  menu->OpenPanelByName("Fading");
  Animator* again = page("Fading").GetComponent<Animator>();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first) << "a new animator";
  EXPECT_EQ(again->controller.name(), "panel");
  steps(1);
  EXPECT_EQ(again->GetCurrentAnimatorStateInfo(0).name, "Opening");
  EXPECT_TRUE(again->GetBool("Open"));
  steps(10);
  EXPECT_EQ(again->GetCurrentAnimatorStateInfo(0).name, "Shown") << "open, not closing again";
  EXPECT_EQ(up(), Names{"Fading"});
}

TEST_F(Panels, ThePauseMenuStopsTheClockWhileOpenAndGivesBackItsSpeed) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "toggle X" or "open X"
    bool menuUp;
    float timeScale;
  };
  const std::vector<Case> cases{
      {"opened by a toggle", {"toggle InGameMenu"}, true, 0},
      {"toggled twice", {"toggle InGameMenu", "toggle InGameMenu"}, false, 0.5f},
      {"another page opened over it", {"toggle InGameMenu", "open Levels"}, false, 0.5f},
      {"no such page toggled", {"toggle Nowhere"}, false, 0.5f},
      {"another page toggled", {"toggle Levels"}, false, 0.5f},
  };
  for (const Case& c : cases) {
    menu->OpenPanelByName("Home");
    world.time.timeScale = 0.5f;
    for (const std::string& step : c.steps) {
      const std::string name = step.substr(step.find(' ') + 1);
      if (step.starts_with("toggle")) menu->TogglePanelByName(name);
      else menu->OpenPanelByName(name);
    }
    EXPECT_EQ(menu->IsPanelOpened("InGameMenu"), c.menuUp) << c.name;
    EXPECT_EQ(world.time.timeScale, c.timeScale) << c.name;
  }
}

}  // namespace
}  // namespace norvo::testing
