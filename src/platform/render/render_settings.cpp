#include "platform/render/render_settings.h"

#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(RenderSettings) {
  record.field("ambientLight", &RenderSettings::ambientLight)
      .field("fog", &RenderSettings::fog)
      .field("fogColor", &RenderSettings::fogColor)
      .field("fogStartDistance", &RenderSettings::fogStartDistance)
      .field("fogEndDistance", &RenderSettings::fogEndDistance)
      .field("skyTint", &RenderSettings::skyTint);
}

RenderSettings& RenderSettings::Of(World& world) { return world.local<RenderSettings>(); }

RenderSettings& RenderSettings::Current() {
  static RenderSettings outside;
  World* w = World::Current();
  return w ? Of(*w) : outside;
}

namespace {
const bool kRegistered = [] {
  RegisterSceneSettings("render", [](World& world, const Json& block, DataContext& ctx) {
    RenderSettings settings;
    readValue(settings, block, ctx);
    RenderSettings::Of(world) = settings;
  });
  return true;
}();
}  // namespace

}  // namespace norvo
