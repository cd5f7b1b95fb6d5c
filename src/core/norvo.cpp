/*
 * Collects fill steps during static initialisation and runs them on a world's own registry when a
 * NorvoManager wakes there.
 */
#include "core/norvo.h"

#include <map>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(NorvoManager, Component) {}

namespace {
// A function-local static, because the order of static initialisation across files is unspecified
// and a step may be added first. Steps of equal order keep their insertion order.
std::multimap<int, std::function<void(World&, Norvo&)>>& fills() {
  static std::multimap<int, std::function<void(World&, Norvo&)>> f;
  return f;
}
}  // namespace

void RegisterRegistryFill(int order, std::function<void(World&, Norvo&)> fill) {
  fills().emplace(order, std::move(fill));
}

Norvo& Norvo::Of(World& world) { return world.local<Norvo>(); }

void NorvoManager::Awake() {
  Norvo& registry = Norvo::Of(world());
  for (auto& [order, fill] : fills()) fill(world(), registry);
  registry.GameKeyVersion = world().application.version;
}

}  // namespace norvo
