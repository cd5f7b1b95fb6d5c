#pragma once
// A per-world place where a lower folder reaches the one object above it that answers its calls
// (the score keeper, the chat log): the answering object plugs itself in while it exists, and the
// calls go nowhere without one. `Calls` derives from PluggedCalls<Calls>.
#include "platform/engine/world.h"

namespace norvo {

template <class Calls>
class PluggedCalls {
 public:
  // The one plugged into `world`, or none.
  static Calls* Of(World& world) {
    const Slot* slot = world.findService<Slot>();
    return slot ? slot->calls : nullptr;
  }
  static void Plug(World& world, Calls* calls) { world.service<Slot>().calls = calls; }
  // Unplugs `calls` if it is the one plugged in (a newer one may have taken its place).
  static void Unplug(World& world, Calls* calls) {
    if (Slot* slot = world.findService<Slot>(); slot && slot->calls == calls) slot->calls = nullptr;
  }

 private:
  struct Slot : WorldService {
    using WorldService::WorldService;
    Calls* calls = nullptr;
  };
};

}  // namespace norvo
