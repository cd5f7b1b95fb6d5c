#include "probe.h"

#include "platform/engine/reflect.h"

namespace norvo::testing {

NORVO_COMPONENT(Probe, Component) {
  type.field("label", &Probe::label)
      .field("other", &Probe::other)
      .field("otherProbe", &Probe::otherProbe)
      .field("list", &Probe::list)
      .field("hits", &Probe::hits)
      .method("Hit", &Probe::Hit)
      .method("HitBy", &Probe::HitBy)
      .method("Named", &Probe::Named);
}
NORVO_COMPONENT(Listener, Component) { type.method("Hit", &Listener::Hit); }

}  // namespace norvo::testing
