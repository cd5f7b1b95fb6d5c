#include "ui/characters_badges_refresher.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/character_creator_canvas.h"

namespace norvo {

NORVO_COMPONENT(CharactersBadgesRefresher, Component) { type.fields<&Self::CharacterCreator>(); }

void CharactersBadgesRefresher::OnEnable() {
  if (!CharacterCreator) CharacterCreator = Ref<CharacterCreatorCanvas>(world().FindObjectOfType<CharacterCreatorCanvas>());
  // Before its own start the creator has not read the stored selection; it lists them then.
  if (CharacterCreatorCanvas* creator = CharacterCreator.get(); creator && creator->started())
    creator->RestartLoadCharacters();
}

}  // namespace norvo
