#include "ui/status_text.h"

#include <cstdio>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(StatusText, Component) { type.field("target", &StatusText::target); }

void StatusText::Update() {
  // Smoothed, so that the number can be read.
  float ms = world().time.unscaledDeltaTime * 1000.0f;
  *frameMs_ = *frameMs_ == 0 ? ms : *frameMs_ * 0.9f + ms * 0.1f;
}

void StatusText::OnGUI() {
  Transform* t = target ? target.get() : &transform();
  Vec3 p = t->position();
  char line[128];
  std::snprintf(line, sizeof line, "position %.1f %.1f %.1f   frame %.1f ms", p.x, p.y, p.z, *frameMs_);
  GUIStyle style = GUISkin::DefaultBox();
  style.fontSize = 16;
  style.alignment = TextAlignment::MiddleLeft;
  style.padding = 8;
  GUI::Box(Rect(10, 10, 360, 28), line, style);
}

}  // namespace norvo
