#include "ui/hud/name_tags.h"

#include "characters/character_system.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(NameTags, Component) { type.fields<&Self::Range, &Self::HeadHeight>(); }

void NameTags::OnGUI() {
  const Camera* camera = Camera::main(world());
  if (!camera) return;
  const float screenHeight = static_cast<float>(world().service<InputService>().screenHeight());
  GUIStyle style = GUI::skin().label;
  style.fontSize = 16;
  style.alignment = TextAlignment::LowerCenter;
  style.wordWrap = false;
  style.richText = false;  // a name shows as written
  for (const CharacterSystem* character : world().FindObjectsOfType<CharacterSystem>()) {
    if (character->IsMine || !character->IsAlive || character->UserName.empty()) continue;
    const Vec3 head = character->transform().position() + Vec3{0, HeadHeight, 0};
    const Vec3 screen = camera->WorldToScreenPoint(head);
    if (screen.z <= 0 || screen.z > Range) continue;
    // The interface's rectangles run down from the top of the screen.
    GUI::Label(Rect(screen.x - 100, screenHeight - screen.y - 24, 200, 24), character->UserName, style);
  }
}

}  // namespace norvo
