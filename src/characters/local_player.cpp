/*
 * Scans the world's characters and returns the first one marked IsMine, or null while there is
 * none.
 */
#include "characters/local_player.h"

#include "characters/character_system.h"
#include "platform/engine/world.h"

namespace norvo {

CharacterSystem* LocalPlayerCharacter(World& world) {
  for (CharacterSystem* character : world.FindObjectsOfType<CharacterSystem>())
    if (character->IsMine) return character;
  return nullptr;
}

}  // namespace norvo
