#pragma once
// The preset a new character is about to be made with (the catalogue's record being built),
// shown each time its page comes up.
#include "platform/engine/component.h"

namespace norvo {

class UIImage;
class UIText;

class GUICharacterPresetView : public Component {
 public:
  Ref<UIImage> GUIImage;
  Ref<UIText> Name;
  Ref<UIText> Description;

  void OnEnable() override;
};

}  // namespace norvo
