#include "world/day_night_cycle.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_COMPONENT(DayNightCycle, Component) {
  type.fields<&Self::DirectionLight, &Self::SkyColors, &Self::LightColor, &Self::AmbientColor, &Self::TimePerDay,
              &Self::Timer, &Self::MaxFade, &Self::FadeOnTime, &Self::Freeze, &Self::LightRotation>();
}

Color DayNightCycle::Sample(const std::vector<Color>& ramp, float t) {
  if (ramp.empty()) return Color::white();
  const float at = mathf::Clamp01(t) * static_cast<float>(ramp.size() - 1);
  const auto low = static_cast<size_t>(std::floor(at));
  const size_t high = std::min(low + 1, ramp.size() - 1);
  return Lerp(ramp[low], ramp[high], at - static_cast<float>(low));
}

void DayNightCycle::Awake() {
  timeTemp = static_cast<float>(world().time.time);
  fade = Timer;
}

void DayNightCycle::Update() {
  if (!Freeze && TimePerDay > 0) {
    const auto now = static_cast<float>(world().time.time);
    if (!FadeOnTime) {
      Timer = Timer <= 1 ? Timer + world().time.deltaTime / TimePerDay : 0;
    } else if (MaxFade > 0) {
      if (now >= timeTemp + TimePerDay / MaxFade) {
        timeTemp = now;
        fade += 1 / MaxFade;
        if (fade > 1) fade = Timer = 0;
      }
      Timer += (fade - Timer) / 10;
    }
  }
  Light* sun = DirectionLight.get();
  if (sun && LightRotation) sun->transform().setRotation(Quat::Euler(Timer * 360, 0, 0));
  RenderSettings& look = RenderSettings::Of(world());
  look.skyTint = look.fogColor = Sample(SkyColors, Timer);
  look.ambientLight = Sample(AmbientColor, Timer);
  if (sun) sun->color = Sample(LightColor, Timer);
}

}  // namespace norvo
