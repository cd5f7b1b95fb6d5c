#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "platform/input/input_service.h"

namespace norvo {
namespace {

class InputScriptTest : public ::testing::Test {
 protected:
  World world;
  InputService& in = world.service<InputService>();
  // Frames of 0.1 s; returns after the frame whose script time is `t`.
  void runTo(double t) {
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

TEST_F(InputScriptTest, ScriptedValuesOverrideTheKeys) {
  ASSERT_TRUE(in.PlayScript("0 axis Horizontal -0.5\n0 button Mouse X 1\n", "inline"));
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
      {"0 axis Vertical 1\n0.5 jump Jump 1\n", "bot:2: unknown kind \"jump\" (axis, button or key)"},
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
  ASSERT_TRUE(in.PlayScript("0 axis Vertical 1\n5 axis Vertical 0\n", "first"));
  EXPECT_FALSE(in.PlayScript("oops\n", "second"));
  runTo(0);
  EXPECT_EQ(in.GetAxis("Vertical"), 1);
  EXPECT_TRUE(in.scriptPlaying());
}

}  // namespace
}  // namespace norvo
