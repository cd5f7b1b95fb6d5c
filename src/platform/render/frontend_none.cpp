// Headless builds have no window: the main loop runs them without a front end.
#include "platform/app/frontend.h"
#include "platform/engine/world.h"

namespace norvo {

std::unique_ptr<Frontend> CreateWindowFrontend(World& world, const FrontendOptions&) {
  world.log().Info("This build has no window (NORVO_CLIENT is off); running without one");
  return nullptr;
}

}  // namespace norvo
