/*
 * Keeps one pointer flag per world; fetch it through Of, which stores the world that
 * SetMouseLocked needs to reach the input layer.
 */
#include "characters/mouse_lock.h"

#include "platform/engine/world.h"
#include "platform/input/input_service.h"

namespace norvo {

MouseLock& MouseLock::Of(World& world) {
  MouseLock& lock = world.local<MouseLock>();
  lock.world_ = &world;
  return lock;
}

void MouseLock::SetMouseLocked(bool locked) {
  mouseLocked = locked && !IsMobileControl;
  world_->service<InputService>().SetCursorLocked(mouseLocked);
}

}  // namespace norvo
