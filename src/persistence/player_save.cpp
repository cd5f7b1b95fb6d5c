#include "persistence/player_save.h"

#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(PlayerSave, Component) {}
NORVO_REGISTRY_FILL(playerSave, PlayerSave);

}  // namespace norvo
