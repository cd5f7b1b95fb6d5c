/*
 * Registers the two test components, so that Probe's fields and both classes' methods can be found
 * by name.
 */
#include "probe.h"

#include "platform/engine/reflect.h"

namespace norvo::testing {

NORVO_COMPONENT(Probe, Component) {
  type.fields<&Self::label, &Self::other, &Self::otherProbe, &Self::list, &Self::hits>()
      .methods<&Self::Hit, &Self::HitBy, &Self::Named>();
}
NORVO_COMPONENT(Listener, Component) { type.methods<&Self::Hit>(); }

}  // namespace norvo::testing
