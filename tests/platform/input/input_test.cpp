/*
 * Drives the input service with injected events and checks what its queries answer, directly and
 * through the static Input and Screen calls. Injected events wait in the service until a Tick of
 * its world turns them into that frame's state, so a test injects, ticks and then reads. Virtual
 * axes, virtual buttons and the cursor lock take effect without a Tick. The fixture gives a test
 * its own World; tests that compare worlds, need one per table row or load scenes build theirs.
 * Held keys and smoothed axis values carry over from frame to frame, so the order of steps inside
 * a test matters.
 */
#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/input/input.h"

namespace norvo {
namespace {

class InputTest : public ::testing::Test {
 protected:
  World world;
  // Bound to a service that lives in `world`, so `world` has to stay declared above it: members
  // are initialised in declaration order.
  InputService& in = world.service<InputService>();
  // The step length matters to smoothed axes, which move by time and not by frame count.
  void frame(float dt = 0.02f) { world.Tick(dt); }
};

TEST_F(InputTest, EveryKeyCodeHasAName) {
  ASSERT_EQ(KeyCodeNames().size(), static_cast<size_t>(kKeyCodeCount));
  // The round trip also catches two codes that share a name, since a name can lead back to only
  // one of them.
  for (int i = 0; i < kKeyCodeCount; ++i) {
    const auto key = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(key)), key) << KeyCodeName(key);
  }
}

TEST_F(InputTest, KeyDownAndUpLastOneFrame) {
  in.InjectKey(KeyCode::A, true);
  EXPECT_FALSE(in.GetKey(KeyCode::A)) << "injected events wait for the next frame";
  frame();
  EXPECT_TRUE(in.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(in.GetKey(KeyCode::A));
  EXPECT_TRUE(in.anyKeyDown());
  frame();
  EXPECT_FALSE(in.GetKeyDown(KeyCode::A));
  EXPECT_TRUE(in.GetKey(KeyCode::A));
  in.InjectKey(KeyCode::A, true, /*repeat=*/true);
  frame();
  EXPECT_FALSE(in.GetKeyDown(KeyCode::A)) << "a repeat is no new press";
  // Exactly one entry: the first press, three frames back, is not in the list, only the repeat of
  // this frame.
  ASSERT_EQ(in.typed().size(), 1u) << "but text editing sees it";
  EXPECT_EQ(in.typed()[0].key, KeyCode::A);
  in.InjectKey(KeyCode::A, false);
  frame();
  EXPECT_TRUE(in.GetKeyUp(KeyCode::A));
  EXPECT_FALSE(in.GetKey(KeyCode::A));
  frame();
  EXPECT_FALSE(in.GetKeyUp(KeyCode::A));
}

TEST_F(InputTest, PressAndReleaseBetweenFramesReadAsDownAndUp) {
  // Both events fall before one Tick. Looking only at the final state would lose the click, so the
  // edges must be kept apart from the held state.
  in.InjectMouseButton(1, true);
  in.InjectMouseButton(1, false);
  frame();
  EXPECT_TRUE(in.GetMouseButtonDown(1));
  EXPECT_TRUE(in.GetMouseButtonUp(1));
  EXPECT_FALSE(in.GetMouseButton(1));
  EXPECT_TRUE(in.GetButtonDown("Fire2"));
  EXPECT_TRUE(in.GetButtonUp("Fire2"));
}

// One row: with only `key` held, the axis `name` must read `raw`, which is -1 for a key on the
// negative side.
struct Binding {
  KeyCode key;
  const char* name;
  float raw;
};

TEST(InputBindings, DefaultKeysDriveTheNamedAxesAndButtons) {
  const Binding table[] = {
      {KeyCode::A, "Horizontal", -1},     {KeyCode::D, "Horizontal", 1},  {KeyCode::LeftArrow, "Horizontal", -1},
      {KeyCode::RightArrow, "Horizontal", 1}, {KeyCode::S, "Vertical", -1}, {KeyCode::W, "Vertical", 1},
      {KeyCode::DownArrow, "Vertical", -1}, {KeyCode::UpArrow, "Vertical", 1}, {KeyCode::Space, "Jump", 1},
      {KeyCode::LeftControl, "Fire1", 1}, {KeyCode::Mouse0, "Fire1", 1},  {KeyCode::LeftAlt, "Fire2", 1},
      {KeyCode::Mouse1, "Fire2", 1},      {KeyCode::Mouse2, "Fire3", 1},  {KeyCode::Return, "Submit", 1},
      {KeyCode::KeypadEnter, "Submit", 1}, {KeyCode::Escape, "Cancel", 1},
  };
  for (const Binding& b : table) {
    // A new world for each row, so that no key is still held from the row before; A and D together
    // would both act on Horizontal.
    World world;
    auto& in = world.service<InputService>();
    in.InjectKey(b.key, true);
    world.Tick(0.02f);
    EXPECT_EQ(in.GetAxisRaw(b.name), b.raw) << KeyCodeName(b.key) << " -> " << b.name;
    if (b.raw > 0) {
      EXPECT_TRUE(in.GetButton(b.name)) << b.name;
      EXPECT_TRUE(in.GetButtonDown(b.name)) << b.name;
    }
  }
}

TEST_F(InputTest, KeyAxesMoveBySensitivityAndFallBackByGravity) {
  in.InjectKey(KeyCode::D, true);
  frame(0.1f);
  // The axis climbs 3 units a second: 0.1 s gives 0.3, and the next 0.1 s gives 0.6.
  EXPECT_NEAR(in.GetAxis("Horizontal"), 0.3f, 1e-5f);
  frame(0.1f);
  EXPECT_NEAR(in.GetAxis("Horizontal"), 0.6f, 1e-5f);
  // Snap: the opposite key starts from 0 at once.
  in.InjectKey(KeyCode::D, false);
  in.InjectKey(KeyCode::A, true);
  frame(0.1f);
  // Without the snap the value would only have come down from 0.6 to 0.3.
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.3f, 1e-5f);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), -1);
  // Five more steps of 0.3 would lead from -0.3 to -1.8; the value has to stop at exactly -1.
  for (int i = 0; i < 5; ++i) frame(0.1f);
  EXPECT_EQ(in.GetAxis("Horizontal"), -1) << "clamped at full";
  in.InjectKey(KeyCode::A, false);
  frame(0.1f);
  // Released, the axis returns to rest at 3 units a second, so -1 becomes -0.7, while the raw
  // value drops to 0 at once.
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.7f, 1e-5f);
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 0);
  // The way back runs -0.7, -0.4, -0.1 and then 0: the last step must stop at rest and not
  // overshoot to 0.2.
  for (int i = 0; i < 3; ++i) frame(0.1f);
  EXPECT_EQ(in.GetAxis("Horizontal"), 0);
}

TEST_F(InputTest, MouseAxesFollowTheFramesMotion) {
  in.InjectScreenSize(800, 600);
  in.InjectMousePosition({100, 100});
  // This frame sets the position that the next frame's motion is measured from.
  frame();
  in.InjectMousePosition({130, 80});  // right and up on screen
  in.InjectScroll({0, 2});
  frame();
  // Injected positions count from the top and are flipped by the screen height: 600 - 80 = 520.
  // The earlier y was 500, hence a delta of +20 for a pointer that went up.
  EXPECT_EQ(in.mousePosition(), (Vec2{130, 520})) << "bottom-left origin";
  EXPECT_EQ(in.mouseDelta(), (Vec2{30, 20}));
  // Mouse axes scale motion by 0.1: 30 pixels give 3, 20 give 2, and 2 scroll steps give 0.2.
  EXPECT_NEAR(in.GetAxis("Mouse X"), 3.0f, 1e-5f);
  EXPECT_NEAR(in.GetAxis("Mouse Y"), 2.0f, 1e-5f);
  EXPECT_NEAR(in.GetAxis("Mouse ScrollWheel"), 0.2f, 1e-5f);
  // A locked pointer reports motion without moving.
  in.InjectMouseMotion({130, 80}, {-5, 0});
  frame();
  EXPECT_NEAR(in.GetAxisRaw("Mouse X"), -0.5f, 1e-5f);
  EXPECT_EQ(in.mousePosition(), (Vec2{130, 520}));
  frame();
  // Motion belongs to one frame; a frame without mouse events reads 0 and has no smoothing tail.
  EXPECT_EQ(in.GetAxis("Mouse X"), 0);
  EXPECT_EQ(in.GetAxis("Touch X"), 0) << "the mouse does not drive the on-screen aim";
}

TEST_F(InputTest, OnScreenControlsStandBesideTheKeys) {
  in.InjectKey(KeyCode::D, true);
  frame();
  in.SetVirtualAxis("Horizontal", -0.8f);
  // Stronger means larger in magnitude. Raw, the key's 1 beats -0.8; smoothed, one 0.02 s frame
  // has brought the key only to 0.06, so -0.8 wins.
  EXPECT_EQ(in.GetAxisRaw("Horizontal"), 1) << "the stronger source answers";
  EXPECT_NEAR(in.GetAxis("Horizontal"), -0.8f, 1e-5f) << "smoothed keys are still at 0.06";
  in.SetVirtualAxis("Touch X", 2.5f);
  // A virtual axis may go past 1: the value is handed back unclamped.
  EXPECT_EQ(in.GetAxis("Touch X"), 2.5f);

  in.SetVirtualButton("Touch Fire1", true);
  EXPECT_TRUE(in.GetButtonDown("Touch Fire1")) << "a virtual press counts in the frame it happens";
  frame();
  EXPECT_TRUE(in.GetButton("Touch Fire1"));
  EXPECT_FALSE(in.GetButtonDown("Touch Fire1"));
  in.InjectKey(KeyCode::Space, true);
  // Two frames, so that the press edge from Space is over and a Down seen below could only come
  // from the virtual button.
  frame();
  frame();
  in.SetVirtualButton("Jump", true);
  EXPECT_FALSE(in.GetButtonDown("Jump")) << "already held by Space: no second press";
  in.SetVirtualButton("Touch Fire1", false);
  EXPECT_TRUE(in.GetButtonUp("Touch Fire1"));
}

TEST_F(InputTest, FocusLossReleasesEverything) {
  in.InjectKey(KeyCode::W, true);
  in.InjectMouseButton(0, true);
  frame();
  // No release events are injected. Losing focus has to produce them, or W would stay held for as
  // long as its key-up went missing.
  in.InjectFocusLost();
  frame();
  EXPECT_TRUE(in.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(in.GetMouseButton(0));
  EXPECT_TRUE(in.GetButtonUp("Fire1"));
}

TEST_F(InputTest, UnknownNamesReadAsNothingAndAreReportedOnce) {
  // The capture has to start before the first lookup, because the error is logged only once for
  // the name.
  LogCapture log(world.log());
  EXPECT_EQ(in.GetAxis("Strafe"), 0);
  EXPECT_FALSE(in.GetButton("Strafe"));
  EXPECT_FALSE(in.GetButtonDown("Strafe"));
  EXPECT_EQ(log.count(LogLevel::Error, "Input axis \"Strafe\" is not set up"), 1);
}

TEST_F(InputTest, PointerLockNeedsPermission) {
  in.SetCursorLocked(true);
  EXPECT_TRUE(in.cursorLocked());
  // Taking the permission away also ends a lock that is already held, with no Tick in between.
  in.SetCursorLockAllowed(false);
  EXPECT_FALSE(in.cursorLocked());
  in.SetCursorLocked(true);
  EXPECT_FALSE(in.cursorLocked());
  World::Scope scope(world);
  EXPECT_FALSE(Input::cursorLocked());
  in.SetCursorLockAllowed(true);
  Input::SetCursorLocked(true);
  EXPECT_TRUE(in.cursorLocked());
}

TEST(InputFacade, ReadsTheCurrentWorldAndNothingOutsideOne) {
  // No world is current here, so the static calls must answer with released keys and zero sizes.
  EXPECT_FALSE(Input::GetKey(KeyCode::A));
  EXPECT_EQ(Screen::width(), 0);
  World a, b;
  a.service<InputService>().InjectKey(KeyCode::A, true);
  a.service<InputService>().InjectScreenSize(640, 480);
  a.Tick(0.02f);
  b.Tick(0.02f);
  {
    // The scope makes `a` the current world until the block ends; ticking above needed no scope.
    World::Scope scope(a);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
    EXPECT_EQ(Screen::width(), 640);
  }
  World::Scope scope(b);
  EXPECT_FALSE(Input::GetKey(KeyCode::A)) << "each world has its own input";
  // World `b` was never given a size, so this is its starting height and not the 480 injected into
  // `a`.
  EXPECT_EQ(Screen::height(), 720);
}

TEST(InputSettings, SceneDataChangesTheAxisTable) {
  testing::TestData data;
  data.scene("keys", R"({
    "settings": {"input": {"axes": [
      {"name": "Jump", "positiveButton": "J"},
      {"name": "Crouch", "positiveButton": "C", "altPositiveButton": "LeftControl"}
    ]}},
    "objects": []
  })");
  data.scene("bad", R"({"settings": {"input": {"axes": [{"name": "Jump", "positiveButton": "Banana"}]}}})");
  data.scene("nameless", R"({"settings": {"input": {"axes": [{"positiveButton": "J"}]}}})");
  WorldOptions options;
  options.dataDir = data.dir();
  World world(options);
  auto& in = world.service<InputService>();
  ASSERT_TRUE(world.scenes().LoadScene("keys"));
  // Space is the default key for Jump, so it shows whether the default entry survived. LeftControl
  // serves both the new Crouch and the default Fire1.
  in.InjectKey(KeyCode::Space, true);
  in.InjectKey(KeyCode::LeftControl, true);
  world.Tick(0.02f);
  EXPECT_FALSE(in.GetButton("Jump")) << "the scene's Jump replaced the default one";
  EXPECT_TRUE(in.GetButton("Crouch"));
  EXPECT_TRUE(in.GetButton("Fire1")) << "other entries stay";

  // Started after the good scene has loaded, so the two lines expected below come from the two
  // failing loads, in their order.
  LogCapture log(world.log());
  EXPECT_FALSE(world.scenes().LoadScene("bad"));
  EXPECT_FALSE(world.scenes().LoadScene("nameless"));
  const auto lines = log.texts();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("bad.json: /settings/input/axes/0/positiveButton: unknown value \"Banana\""),
            std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("/settings/input/axes/0: an axis needs a name"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace norvo
