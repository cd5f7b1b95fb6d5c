#include "multiplayer/update_kills.h"

#include <string>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(updateKills, Component) { type.fields<&Self::Wins, &Self::kills>(); }

void updateKills::Start() {
  if (UIText* w = Wins.get()) w->text = std::to_string(world().prefs().GetInt("Win"));
  if (UIText* k = kills.get()) k->text = std::to_string(world().prefs().GetInt("Kills"));
}

}  // namespace norvo
