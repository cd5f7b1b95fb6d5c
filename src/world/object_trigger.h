#pragma once
// Base of the objects a character uses with its use ray: the server hears "Pickup" with the
// character, the owning client "GetInfo" while its player looks at the object, which shows
// ActiveText there on the heads-up display.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class CharacterSystem;

class ObjectTrigger : public Component {
 public:
  std::string ActiveText = "Interactive";
  Ref<CharacterSystem> characterTemp;  // the last character that used it

  virtual void OnStay() {}
  virtual void OnExit() { characterTemp = nullptr; }
  virtual void Pickup(Ref<CharacterSystem> character) { characterTemp = character; }
  void GetInfo();
};

}  // namespace norvo
