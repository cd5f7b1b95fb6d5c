#pragma once
// The scene's day: the time of day (Timer, 0 at the start of a day, 1 at its end) runs through a
// day of TimePerDay seconds, in MaxFade steps that it eases toward (FadeOnTime) or smoothly, and
// colours the sky tint and fog, the ambient light and the sun from three colour ramps; with
// LightRotation the sun also turns a full circle about the x axis each day. A ramp is the first
// row of a day's colours, from the start of the day to its end, sampled linearly.
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace norvo {

class Light;

class DayNightCycle : public Component {
 public:
  Ref<Light> DirectionLight;  // the sun
  std::vector<Color> SkyColors;
  std::vector<Color> LightColor;
  std::vector<Color> AmbientColor;
  float TimePerDay = 2;  // seconds
  float Timer = 0;       // time of day, 0..1; scene data gives the start
  float timeTemp = 0;
  float fade = 0;        // the stepped time of day
  float MaxFade = 20;    // steps per day
  bool FadeOnTime = true;
  bool Freeze = false;
  bool LightRotation = false;

  void Awake() override;
  void Update() override;

  // The ramp's colour at `t` (0..1 along it); white for an empty ramp.
  static Color Sample(const std::vector<Color>& ramp, float t);
};

}  // namespace norvo
