#include <gtest/gtest.h>

#include <functional>

#include "../../support/test_data.h"
#include "platform/input/input_service.h"

namespace norvo {
namespace {

class InputScriptTest : public ::testing::Test {
 protected:
  World world;
  // Refers to a service of the world above, so world has to stay declared first.
  InputService& in = world.service<InputService>();
  // Frames of 0.1 s; returns after the frame whose script time is `t`.
  void runTo(double t) {
    // frames_ starts at -1, so runTo(0) ticks once and leaves it at 0, and runTo(0.3) goes on to
    // 3. The small tolerance keeps rounding in frames_ * 0.1 from adding a frame. A time already
    // reached ticks nothing, so calls must go forward.
    while (frames_ * 0.1 < t - 1e-9) {
      world.Tick(0.1f);
      ++frames_;
    }
  }
  int frames_ = -1;  // the first frame is the script's time 0
};

TEST_F(InputScriptTest, PlaysEventsAtTheirTimesFromAFile) {
  testing::TestData data;
  data.write("bot.txt",
             "# walk forward, jump, fire a burst\n"
             "0.0 axis Vertical 1\n"
             "0.3 button Jump 1   # mid-line comments too\n"
             "0.4 button Jump 0\n"
             "\n"
             "0.5 key LeftControl 1\n"
             "0.7 key LeftControl 0\n"
             "0.7 axis Mouse X -0.25\n");
  std::string error;
  ASSERT_TRUE(in.PlayScriptFile(data.path("bot.txt"), &error)) << error;
  ASSERT_TRUE(in.scriptPlaying());
  runTo(0);
  EXPECT_EQ(in.GetAxis("Vertical"), 1) << "scripted values are not smoothed";
  EXPECT_EQ(in.GetAxisRaw("Vertical"), 1);
  runTo(0.2);
  EXPECT_FALSE(in.GetButton("Jump"));
  runTo(0.3);
  EXPECT_TRUE(in.GetButtonDown("Jump"));
  runTo(0.4);
  EXPECT_TRUE(in.GetButtonUp("Jump"));
  runTo(0.5);
  EXPECT_TRUE(in.GetKeyDown(KeyCode::LeftControl));
  EXPECT_TRUE(in.GetButtonDown("Fire1")) << "a scripted key drives its bindings";
  runTo(0.7);
  EXPECT_TRUE(in.GetKeyUp(KeyCode::LeftControl));
  EXPECT_FLOAT_EQ(in.GetAxis("Mouse X"), -0.25f);
  EXPECT_FALSE(in.scriptPlaying()) << "every event has been played";
  runTo(1.5);
  EXPECT_EQ(in.GetAxis("Vertical"), 1) << "a scripted value stays until the script changes it";
  in.StopScript();
  EXPECT_EQ(in.GetAxis("Vertical"), 0) << "stopping hands the axes back";
}

// Menus are driven by where the pointer is and what it clicks, in the pixels a screenshot shows.
TEST_F(InputScriptTest, PointerMovesClicksAndTextAreWindowPixelsAndTypedText) {
  in.InjectScreenSize(1280, 720);
  ASSERT_TRUE(in.PlayScript("0 pointer 100 200\n"
                            "0.2 click 640 700\n"
                            "0.4 text 玩家 one\n",
                            "menu"));
  runTo(0);
  EXPECT_EQ(in.mousePosition(), (Vec2{100, 520})) << "y from the top of the window, as it reports it";
  runTo(0.2);
  EXPECT_EQ(in.mousePosition(), (Vec2{640, 20}));
  EXPECT_EQ(in.mouseDelta(), (Vec2{540, -500})) << "the motion is the distance moved, y up";
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  runTo(0.3);
  EXPECT_TRUE(in.GetMouseButtonUp(0)) << "a click is released at the next frame";
  EXPECT_FALSE(in.GetMouseButton(0));
  runTo(0.4);
  EXPECT_EQ(in.inputString(), "玩家 one");
}

// A drag holds the left button from "down" to "up" while the pointer lines in between move it.
TEST_F(InputScriptTest, DownPointerAndUpDragWithTheLeftButtonHeld) {
  in.InjectScreenSize(1280, 720);
  ASSERT_TRUE(in.PlayScript("0 down 100 200\n0.1 pointer 150 200\n0.2 pointer 300 250\n0.3 up 310 250\n", "drag"));
  runTo(0);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{100, 520}));
  runTo(0.2);
  EXPECT_TRUE(in.GetMouseButton(0)) << "held while the pointer moves";
  EXPECT_FALSE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{300, 470}));
  runTo(0.3);
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.mousePosition(), (Vec2{310, 470})) << "released where the line says";
}

TEST_F(InputScriptTest, ScriptedValuesOverrideTheKeys) {
  ASSERT_TRUE(in.PlayScript("0 axis Horizontal -0.5\n0 button Mouse X 1\n", "inline"));
  // The held key competes with the script for the axis; exactly -0.5 from both readers shows that
  // nothing of it is mixed in.
  in.InjectKey(KeyCode::D, true);
  runTo(0);
  EXPECT_EQ(in.GetAxis("Horizontal"), -0.5f);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), -0.5f);
}

struct BadScript {
  const char* text;
  const char* error;
};

TEST_F(InputScriptTest, MalformedLinesAreRejectedWithTheirLineNumber) {
  const BadScript table[] = {
      {"0 axis Vertical 1\n0.5 jump Jump 1\n", "bot:2: unknown kind \"jump\" (axis, button, key, pointer, click, down, up or text)"},
      {"soon axis Vertical 1\n", "bot:1: bad time \"soon\""},
      {"-1 axis Vertical 1\n", "bot:1: bad time \"-1\""},
      {"# header\n\n1 axis Vertical\n", "bot:3: expected TIME axis|button|key NAME VALUE"},
      {"1 axis Vertical fast\n", "bot:1: bad axis value \"fast\""},
      {"1 button Jump 2\n", "bot:1: a button value is 0 or 1"},
      {"1 key Space yes\n", "bot:1: a key value is 0 or 1"},
      {"1 key Spacebar 1\n", "bot:1: unknown key \"Spacebar\""},
      {"1 axis Strafe 1\n", "bot:1: unknown axis \"Strafe\""},
      {"1 button Fire 9 1\n", "bot:1: unknown button \"Fire 9\""},
      {"2 axis Vertical 1\n1 axis Vertical 0\n", "bot:2: time goes backwards"},
      {"1 click 10\n", "bot:1: expected TIME click X Y"},
      {"1 pointer 10 20 30\n", "bot:1: expected TIME pointer X Y"},
      {"1 click left 20\n", "bot:1: bad position \"left 20\""},
      {"1 pointer 10 nan\n", "bot:1: bad position \"10 nan\""},
      {"1 down 10\n", "bot:1: expected TIME down X Y"},
      {"1 up 10 20 1\n", "bot:1: expected TIME up X Y"},
  };
  for (const BadScript& b : table) {
    LogCapture log(world.log());
    std::string error;
    EXPECT_FALSE(in.PlayScript(b.text, "bot", &error)) << b.text;
    EXPECT_EQ(error, b.error);
    EXPECT_EQ(log.count(LogLevel::Error, std::string("Input script rejected: ") + b.error), 1) << b.text;
    EXPECT_FALSE(in.scriptPlaying());
  }
}

TEST_F(InputScriptTest, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(in.PlayScriptFile("/nonexistent/bot.txt", &error));
  EXPECT_EQ(error, "/nonexistent/bot.txt: cannot be read");
}

TEST_F(InputScriptTest, ARejectedScriptLeavesTheRunningOne) {
  // The event at 5 s keeps this script unfinished at time 0; without it scriptPlaying would
  // already be false there.
  ASSERT_TRUE(in.PlayScript("0 axis Vertical 1\n5 axis Vertical 0\n", "first"));
  EXPECT_FALSE(in.PlayScript("oops\n", "second"));
  runTo(0);
  EXPECT_EQ(in.GetAxis("Vertical"), 1);
  EXPECT_TRUE(in.scriptPlaying());
}

// What code reads during a run decides whether a script drove anything.
struct ScriptUseCase {
  const char* script;
  std::function<void(InputService&)> read;  // what the run's code reads each frame
  const char* warning;                      // "" when everything scripted was read
};

TEST_F(InputScriptTest, ScriptInputThatNothingReadsIsNamedWhenTheRunEnds) {
  // A scripted key counts as read through its own state, through a button or axis bound to it, or
  // through typed text: Space is covered by reading Jump, W by Vertical. The warning says "drove
  // nothing" when no scripted input was read, and otherwise lists just the leftovers.
  const ScriptUseCase table[] = {
      {"0 axis Vertical 1\n1 button Jump 1\n1.1 button Jump 0\n", [](InputService&) {},
       "Input script bot drove nothing: no component read \"Vertical\", \"Jump\" (what reads input: "
       "docs/data-format.md, \"Characters\")"},
      {"0 axis Vertical 1\n1 button Jump 1\n", [](InputService& in) { in.GetAxis("Vertical"); },
       "Input script bot: no component read \"Jump\""},
      {"0 axis Mouse X 0.3\n", [](InputService& in) { in.GetAxisRaw("Mouse X"); }, ""},
      {"0 button Jump 1\n", [](InputService& in) { in.GetButtonDown("Jump"); }, ""},
      {"0 key Space 1\n", [](InputService& in) { in.GetButton("Jump"); }, ""},        // bound to Space
      {"0 key W 1\n0 key LeftControl 1\n", [](InputService& in) { in.GetAxis("Vertical"); },
       "Input script bot: no component read key LeftControl"},
      {"0 key LeftControl 1\n", [](InputService& in) { in.GetKeyUp(KeyCode::LeftControl); }, ""},
      {"0 key A 1\n", [](InputService& in) { in.typed(); }, ""},
      {"0 key Space 1\n", [](InputService& in) { in.GetKey(KeyCode::A); },
       "Input script bot drove nothing: no component read key Space (what reads input: docs/data-format.md, "
       "\"Characters\")"},
  };
  for (const ScriptUseCase& c : table) {
    // A fresh world for each row keeps the reads of one case from counting in the next.
    World run;
    InputService& input = run.service<InputService>();
    ASSERT_TRUE(input.PlayScript(c.script, "bot")) << c.script;
    // The first frame is time 0, so 20 frames reach 1.9 s, past the table's last event at 1.1 s.
    for (int frame = 0; frame < 20; ++frame) {
      run.Tick(0.1f);
      c.read(input);
    }
    // Opened after the frames, so it holds only what the closing check logs, and the comparison
    // allows exactly one message.
    LogCapture log(run.log());
    input.WarnOfUnreadScriptInput();
    if (*c.warning) EXPECT_EQ(log.texts(), std::vector<std::string>{c.warning}) << c.script;
    else EXPECT_TRUE(log.texts().empty()) << c.script << ::testing::PrintToString(log.texts());
  }
}

}  // namespace
}  // namespace norvo
