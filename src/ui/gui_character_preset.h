#pragma once
// One character preset on the preset strip: its picture, name and description. Choosing it
// starts a new character of that preset, or re-dresses the loaded one when the strip is the
// change-preset strip. Hovering shows the description in the strip's description text.
#include <string>

#include "platform/engine/component.h"
#include "platform/ui/events.h"

namespace norvo {

class GUICharacterPresetLoader;
class UIImage;
class UIText;

class GUICharacterPreset : public Component, public PointerEnterHandler {
 public:
  Ref<UIImage> GUIImage;
  Ref<UIText> Name;
  std::string Description;
  int Index = 0;
  bool changeCharacter = false;
  PerInstance<Ref<GUICharacterPresetLoader>> loader;

  void Select();
  void OnPointerEnter(PointerEventData& event) override;
};

}  // namespace norvo
