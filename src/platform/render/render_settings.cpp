#include "platform/render/render_settings.h"

#include "platform/app/frontend.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(RenderSettings) {
  record.fields<&Self::ambientLight, &Self::fog, &Self::fogColor, &Self::fogStartDistance, &Self::fogEndDistance,
                &Self::skyTint>();
}

RenderSettings& RenderSettings::Of(World& world) { return world.local<RenderSettings>(); }

ViewSettings& ViewSettings::Of(World& world) { return world.local<ViewSettings>(); }

// The front end's interface lives with the renderer that provides it.
WindowRequest& WindowRequest::Of(World& world) { return world.local<WindowRequest>(); }

RenderSettings& RenderSettings::Current() {
  static RenderSettings outside;
  World* w = World::Current();
  return w ? Of(*w) : outside;
}

namespace {
const bool kRegistered = [] {
  RegisterSceneSettings("render", [](World& world, const DataValue& block, DataContext& ctx) {
    // Reading into a fresh record, not the world's own, keeps values of an earlier block from
    // showing through where this one names none.
    RenderSettings settings;
    readValue(settings, block, ctx);
    RenderSettings::Of(world) = settings;
  });
  return true;
}();
}  // namespace

}  // namespace norvo
