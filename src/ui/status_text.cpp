#include "ui/status_text.h"

#include <chrono>
#include <cstdio>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(StatusText, Component) { type.fields<&Self::target>(); }

namespace {
struct StatusShown : WorldService {
  using WorldService::WorldService;
  bool shown = false;
};
}  // namespace

void StatusText::Show(World& world, bool shown) { world.service<StatusShown>().shown = shown; }
bool StatusText::Shown(World& world) {
  const StatusShown* s = world.findService<StatusShown>();
  return s && s->shown;
}

void StatusText::Update() {
  // Wall-clock time between frames (also when the game steps by a fixed amount), smoothed so
  // that the number can be read.
  auto now = std::chrono::steady_clock::now();
  // A zero time point marks the first call, which has no earlier frame to measure from.
  if (lastFrame_->time_since_epoch().count() != 0) {
    // The first measurement is taken whole and later ones count a tenth: 20 ms after a steady 10
    // gives 11.
    float ms = std::chrono::duration<float, std::milli>(now - *lastFrame_).count();
    *frameMs_ = *frameMs_ == 0 ? ms : *frameMs_ * 0.9f + ms * 0.1f;
  }
  *lastFrame_ = now;
}

void StatusText::OnGUI() {
  if (!Shown(world())) return;
  Transform* t = target.get();
  if (!t)
    if (CharacterSystem* mine = LocalPlayerCharacter(world())) t = &mine->transform();
  if (!t) t = &transform();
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
