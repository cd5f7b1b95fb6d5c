#include "world/object_trigger.h"

#include "characters/character_system.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(ObjectTrigger, Component) {
  type.fields<&Self::ActiveText>().methods<&Self::Pickup, &Self::GetInfo>();
}

void ObjectTrigger::GetInfo() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ShowInfo(ActiveText, transform().position());
}

}  // namespace norvo
