#pragma once
// The on-screen controls of a touch device: a stick to walk, a pad to look, buttons to fire,
// aim, jump, crouch and use. They set the same named axes and buttons as the keys ("Horizontal",
// "Vertical", "Jump", "Fire2", "Fire3", "Submit") and the touch package's own ("Touch X",
// "Touch Y", "Touch Fire1"), and this drives the played character's controller from them, so a
// walk by touch goes where the same walk by keys goes. A device uses them when told so
// (Use); the display then shows them while a character is played and no page wants the pointer.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class FPSController;

class MobileController : public Component {
 public:
  std::vector<Ref<SceneObject>> controls;  // the control objects; its children when empty

  static void Use(World& world, bool touch);
  static bool InUse(World& world);

  void SetVisible(bool visible);
  void SwithView();
  void SwithSideView();
  void OpenMap();
  void OpenInventory();
  void Sit();  // the crouch button "c"

  void Start() override;
  void Update() override;

 private:
  FPSController* controller() const;
};

}  // namespace norvo
