/*
 * Schedules the object's removal once at the start, then moves it each frame by Speed times the
 * frame's length.
 */
#include "items/projectile_move.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(ProjectileMove, Component) {
  type.fields<&Self::Speed, &Self::lifeTime>().nonNegative<&Self::lifeTime>();
}

void ProjectileMove::Start() { world().Destroy(&object(), lifeTime); }

void ProjectileMove::Update() { transform().Translate(Vec3::forward() * (Speed * world().time.deltaTime)); }

}  // namespace norvo
