#pragma once
// The managers that the menu's scene and a level opened on its own both carry: the first one of a
// world lives for the whole run, and any later one destroys itself as it wakes.
#include "platform/engine/world.h"

namespace norvo {

// True when `self` is the only one of its type in its world so far; otherwise `self` is destroyed
// (at the end of the frame) and its Awake should do nothing more.
template <class T>
bool IsFirstInstance(T& self) {
  for (T* other : self.world().template FindObjectsOfType<T>(true))
    if (other != &self) {
      self.world().Destroy(&self);
      return false;
    }
  return true;
}

}  // namespace norvo
