#pragma once
// Which parts of the display give way to a screen over them.
//  - EnableAndDisable hides the on-screen controls ("Controles-Mobile") while screens it watches
//    are open: it hides them when any of the six is active and shows them again, in the same
//    frame, when not all six are, so that in effect they are hidden only while all six are up.
//  - enable hides its two objects (the equipped shortcuts and the display) while it is enabled.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class EnableAndDisable : public Component {
 public:
  std::vector<Ref<SceneObject>> watched;  // the six screens
  Ref<SceneObject> controls;  // found by the name "Controles-Mobile" when not set

  void Update() override;
};

class enable : public Component {
 public:
  Ref<SceneObject> EquipBaixo;
  Ref<SceneObject> PlayerHUD;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void show(bool shown);
};

}  // namespace norvo
