/*
 * Sets both battle flags on the world's game manager at start, and does nothing when there is
 * none.
 */
#include "multiplayer/battle_start.h"

#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(BattleStart, Component) {}

void BattleStart::Start() {
  if (GameManager* game = Norvo::Of(world()).gameManager.get()) {
    game->IsPlaying = true;
    game->IsBattleStart = true;
  }
}

}  // namespace norvo
