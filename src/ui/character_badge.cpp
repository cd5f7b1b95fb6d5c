#include "ui/character_badge.h"

#include "core/character_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "ui/character_creator_canvas.h"
#include "ui/kit/popup.h"

namespace norvo {

NORVO_COMPONENT(CharacterBadge, Component) {
  type.fields<&Self::GUIImage, &Self::GUIName, &Self::GUIType, &Self::Index>()
      .methods<&Self::PlayThisCharacter, &Self::Delete>();
}

std::string ShownName(const std::string& name) {
  size_t characters = 0;
  for (size_t at = 0; at < name.size(); ++at) {
    const bool startsCharacter = (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == kShownNameLength) return name.substr(0, at) + "...";
  }
  return name;
}

void CharacterBadge::Show(const CharacterSaveData& data, int index, CharacterCreatorCanvas& owner,
                          const CharacterPreset* preset) {
  CharacterData = data;
  Index = index;
  *CharacterCreatorS = Ref<CharacterCreatorCanvas>(&owner);
  object().name = data.PlayerName;
  if (UIText* name = GUIName.get()) name->text = ShownName(data.PlayerName);
  if (!preset) return;
  if (UIImage* image = GUIImage.get()) image->sprite = preset->Icon;
  if (UIText* type = GUIType.get()) type->text = preset->Name;
}

void CharacterBadge::PlayThisCharacter() {
  if (CharacterData.PlayerName.empty()) return;
  if (CharacterCreatorCanvas* creator = CharacterCreatorS->get()) creator->SelectCharacter(CharacterData);
}

// A character's save goes with it, so the player is asked first.
void CharacterBadge::Delete() {
  if (!CharacterCreatorS->get()) return;
  const std::string name = ShownName(CharacterData.PlayerName);
  Popup::Tell(world(), {"Delete " + name + "? Everything " + name + " carries and has built goes too.",
                        {"Delete", [creator = *CharacterCreatorS, index = Index, &log = world().log(), name] {
                           if (CharacterCreatorCanvas* c = creator.get()) {
                             log.Info("Deleted the character " + name);
                             c->RemoveCharacter(index);
                           }
                         }},
                        {"Keep", nullptr}});
}

}  // namespace norvo
