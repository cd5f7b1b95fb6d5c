#pragma once
// Whether the player's pointer is taken for looking around, per device (world). Look and fire
// input count only while it is; on a touch device the on-screen controls set IsMobileControl,
// which keeps the flag off and lets the controller take look input from the controls instead.
namespace norvo {

class World;

class MouseLock {
 public:
  bool mouseLocked = false;
  bool IsMobileControl = false;  // set by the on-screen controls

  static MouseLock& Of(World& world);

  bool MouseLocked() const { return mouseLocked; }
  // Locks or releases the input layer's pointer too, where the input layer allows locking.
  void SetMouseLocked(bool locked);

 private:
  World* world_ = nullptr;
};

}  // namespace norvo
