// The pop-ups: a question's answers run at most once, and an answer may ask the next question.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/test_data.h"
#include "ui/kit/pop_up_password.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/kit/popup.h"

namespace norvo::testing {
namespace {

const char* kScene = R"({"objects": [
  {"id": "popup", "name": "Popup", "components": [
      {"type": "Popup", "PopupObject": {"ref": "info"}, "PopupPasswordObject": {"ref": "password"}}],
   "children": [
    {"id": "info", "name": "Info", "components": [{"type": "PopUpInfo", "ContentText": {"ref": "content"},
                                                    "OkButton": {"ref": "ok"}, "CloseButton": {"ref": "close"}}],
     "children": [{"id": "content", "name": "Content", "components": [{"type": "UIRect"}, {"type": "UIText"}]},
                  {"id": "ok", "name": "Ok", "components": [{"type": "UIRect", "anchoredPosition": [-110, 0]}],
                   "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "UIText", "text": "OK"}]}]},
                  {"id": "close", "name": "Close", "components": [{"type": "UIRect"}],
                   "children": [{"name": "Label", "components": [{"type": "UIRect"}, {"type": "UIText", "text": "Close"}]}]}]},
    {"id": "password", "name": "Password", "components": [{"type": "PopUpPassword"}]}]}]})";

struct Popups : ::testing::Test {
  Popups() : world(WorldOptions{}.withData(data.dir())) {
    data.scene("menu", kScene);
    EXPECT_TRUE(world.scenes().LoadScene("menu"));
    world.Tick(0.02f);
    popup = Popup::Pop(world);
    info = popup->PopupObject.get();
    password = popup->PopupPasswordObject.get();
  }
  TestData data;
  World world;
  Popup* popup = nullptr;
  PopUpInfo* info = nullptr;
  PopUpPassword* password = nullptr;
  std::vector<std::string> ran;
};

TEST_F(Popups, AQuestionsAnswerRunsOnceAndForgetsTheOther) {
  EXPECT_FALSE(info->object().activeSelf()) << "both pop-ups start hidden";
  EXPECT_FALSE(password->object().activeSelf());

  popup->Asking("Unable to connect", [&] { ran.push_back("ok"); }, [&] { ran.push_back("close"); });
  EXPECT_TRUE(info->object().activeSelf());
  EXPECT_EQ(info->ContentText->text, "Unable to connect");
  info->Ok();
  info->Ok();
  info->Close();
  EXPECT_EQ(ran, std::vector<std::string>{"ok"});
  EXPECT_FALSE(info->object().activeSelf());

  popup->AskingPassword("need password ", [&] { ran.push_back("join"); }, [&] { ran.push_back("cancel"); });
  EXPECT_TRUE(password->object().activeSelf());
  password->Close();
  password->Ok();
  EXPECT_EQ(ran, (std::vector<std::string>{"ok", "cancel"}));
}

TEST_F(Popups, AnAnswerMayAskTheNextQuestion) {
  popup->Asking("first", [&] {
    ran.push_back("first");
    popup->Asking("second", [&] { ran.push_back("second"); }, nullptr);
  }, nullptr);
  info->Ok();
  EXPECT_EQ(info->ContentText->text, "second");
  EXPECT_TRUE(info->object().activeSelf()) << "the second question stays up";
  popup->Option1();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Popups, ANoticeNamesItsAnswersAndAPlainQuestionGetsTheSceneLabelsBack) {
  Popup::Tell(world, {"Could not connect", {"Retry", [&] { ran.push_back("retry"); }}, {"Back", nullptr}});
  ASSERT_TRUE(Popup::Shown(world));
  EXPECT_EQ(Popup::Shown(world)->first.label, "Retry");
  EXPECT_EQ(Popup::Shown(world)->second.label, "Back");
  info->Ok();
  EXPECT_EQ(ran, std::vector<std::string>{"retry"});
  EXPECT_FALSE(Popup::Shown(world)) << "answered, it goes";

  Popup::Tell(world, {"The host left the game.", {"OK", nullptr}, {}});
  EXPECT_EQ(Popup::Shown(world)->second.label, "") << "one answer only";
  EXPECT_EQ(info->OkButton->GetComponent<UIRect>()->anchoredPosition.x, 0) << "in the middle";
  popup->Asking("Unable to connect", nullptr, nullptr);
  EXPECT_EQ(Popup::Shown(world)->first.label, "OK");
  EXPECT_EQ(Popup::Shown(world)->second.label, "Close");
  EXPECT_EQ(info->OkButton->GetComponent<UIRect>()->anchoredPosition.x, -110);
}

// Raised while no pop-up is loaded (between scenes), a notice waits for the next one.
TEST(PopupNotice, ANoticeWithNoPopupLoadedIsShownByTheNextOne) {
  TestData data;
  data.scene("menu", kScene);
  World world(WorldOptions{}.withData(data.dir()));
  Popup::Tell(world, {"The host left the game.", {"OK", nullptr}, {}});
  EXPECT_FALSE(Popup::Shown(world));
  ASSERT_TRUE(world.scenes().LoadScene("menu"));
  world.Tick(0.02f);
  ASSERT_TRUE(Popup::Shown(world));
  EXPECT_EQ(Popup::Shown(world)->text, "The host left the game.");
}

}  // namespace
}  // namespace norvo::testing
