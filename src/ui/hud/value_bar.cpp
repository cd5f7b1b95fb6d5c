#include "ui/hud/value_bar.h"

#include <cstdio>

#include "platform/engine/reflect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_COMPONENT(ValueBar, Component) {
  type.fields<&Self::Bar, &Self::BarBG, &Self::Value, &Self::ValueMax, &Self::ValueText, &Self::CustomText>();
}

void ValueBar::Update() {
  UIRect* bar = Bar.get();
  const UIRect* background = BarBG.get();
  if (bar && background) bar->SetWidth(background->width() * Fill());
  if (UIText* text = ValueText.get()) {
    char number[32];
    std::snprintf(number, sizeof number, "%g", Value);
    text->text = CustomText.empty() ? number : CustomText;
  }
}

}  // namespace norvo
