/*
 * Registers EventProbe as a Component type, with an empty registration body.
 */
#include "ui_fixture.h"

#include "platform/engine/reflect.h"

namespace norvo::testing {
NORVO_COMPONENT(EventProbe, Component) {}
}  // namespace norvo::testing
