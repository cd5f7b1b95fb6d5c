#pragma once
// A gauge of the display (health, food, water, the healing reserve): a bar inside its background
// whose width is the background's times Value over ValueMax, and the value as a number or a text
// of its own. A maximum of 0 or less draws an empty bar.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class UIRect;
class UIText;

class ValueBar : public Component {
 public:
  Ref<UIRect> Bar;
  Ref<UIRect> BarBG;
  float Value = 50;
  float ValueMax = 100;
  Ref<UIText> ValueText;
  std::string CustomText;  // shown in place of the number when not empty

  // The share of the background the bar covers.
  float Fill() const { return ValueMax > 0 ? Value / ValueMax : 0; }

  void Update() override;
};

}  // namespace norvo
