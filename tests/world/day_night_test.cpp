// The day: its time of day moves in steps it eases toward, starts again after a day, and colours
// the sky, fog, ambient light and sun from the ramps at that time.
#include <gtest/gtest.h>

#include "platform/engine/world.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "world/day_night_cycle.h"

namespace norvo::testing {
namespace {

TEST(DayNight, ARampIsSampledLinearlyFromItsFirstColourToItsLast) {
  const std::vector<Color> ramp{Color::black(), Color::white(), Color::red()};
  const struct {
    float t;
    Color expected;
  } cases[] = {{0, Color::black()}, {0.25f, {0.5f, 0.5f, 0.5f, 1}}, {0.5f, Color::white()},
               {0.75f, {1, 0.5f, 0.5f, 1}}, {1, Color::red()}, {1.5f, Color::red()}, {-1, Color::black()}};
  for (const auto& c : cases) {
    const Color got = DayNightCycle::Sample(ramp, c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6f) << c.t;
    EXPECT_NEAR(got.g, c.expected.g, 1e-6f) << c.t;
    EXPECT_NEAR(got.b, c.expected.b, 1e-6f) << c.t;
  }
  EXPECT_EQ(DayNightCycle::Sample({}, 0.3f), Color::white());
}

struct Day : ::testing::Test {
  Day() {
    World::Scope scope(world);
    SceneObject* sun = world.CreateObject("Sun");
    light = sun->AddComponent<Light>();
    day = world.CreateObject("Day")->AddComponent<DayNightCycle>();
    day->DirectionLight = Ref<Light>(light);
    day->SkyColors = {Color::black(), Color::white()};
    day->AmbientColor = {Color::red(), Color::blue()};
    day->LightColor = {Color::green(), Color::black()};
    day->TimePerDay = 10;
    day->MaxFade = 10;  // a step a second
  }
  void seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / 0.02f + 0.5f); ++i) world.Tick(0.02f);
  }
  World world;
  Light* light = nullptr;
  DayNightCycle* day = nullptr;
};

TEST_F(Day, TheTimeOfDayStepsAndEasesAndTheWorldTakesItsColours) {
  seconds(0.5f);
  EXPECT_NEAR(day->Timer, 0, 1e-6f) << "no step before its second";
  seconds(1);
  EXPECT_NEAR(day->fade, 0.1f, 1e-5f);
  EXPECT_GT(day->Timer, 0.05f) << "eased most of the way to the step";
  EXPECT_LE(day->Timer, 0.1f);
  const RenderSettings& look = RenderSettings::Of(world);
  EXPECT_NEAR(look.skyTint.r, day->Timer, 1e-5f);
  EXPECT_EQ(look.fogColor, look.skyTint);
  EXPECT_NEAR(look.ambientLight.b, day->Timer, 1e-5f);
  EXPECT_NEAR(light->color.g, 1 - day->Timer, 1e-5f);
  seconds(10);
  EXPECT_LT(day->fade, 0.25f) << "a day later it has started again";
  day->Freeze = true;
  const float frozen = day->Timer;
  seconds(3);
  EXPECT_EQ(day->Timer, frozen);
}

}  // namespace
}  // namespace norvo::testing
