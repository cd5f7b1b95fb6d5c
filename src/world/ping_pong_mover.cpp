/*
 * Places the object each fixed step by the total distance travelled, counted from the position
 * Start stored.
 */
#include "world/ping_pong_mover.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(PingPongMover, Component) {
  type.fields<&Self::offset, &Self::speed>();
}

void PingPongMover::Start() { *origin_ = transform().position(); }

void PingPongMover::FixedUpdate() {
  float length = offset.magnitude();
  if (length <= 0 || speed <= 0) return;
  *travelled_ += speed * world().time.deltaTime;
  // With length 10, 13 units travelled fold back to 7, which is 0.7 of the offset.
  float along = mathf::PingPong(*travelled_, length) / length;
  transform().setPosition(*origin_ + offset * along);
}

}  // namespace norvo
