#include "items/crosshair.h"

#include "characters/fps_controller.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(Crosshair, Component) {
  type.fields<&Self::fpsController, &Self::CrosshairImg, &Self::CrosshairZoomImg, &Self::CrosshairHit,
              &Self::HitDuration, &Self::timeTemp>()
      .nonNegative<&Self::HitDuration>()
      .methods<&Self::Hit>();
}

void Crosshair::Hit() { timeTemp = world().time.time; }

bool Crosshair::HitShown() const { return world().time.time < timeTemp + HitDuration; }

}  // namespace norvo
