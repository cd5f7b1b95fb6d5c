#include "ui/gui_character_preset.h"

#include "ui/main_menu_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "ui/character_creator_canvas.h"
#include "ui/gui_character_preset_loader.h"

namespace norvo {

NORVO_COMPONENT(GUICharacterPreset, Component) {
  type.fields<&Self::GUIImage, &Self::Name, &Self::Description, &Self::Index, &Self::changeCharacter>()
      .methods<&Self::Select>();
}

void GUICharacterPreset::Select() {
  MainMenuManager* menu = MainMenuManager::menu(world());
  CharacterCreatorCanvas* creator = menu ? menu->characterCreator.get() : nullptr;
  if (!menu || !creator) return;
  if (changeCharacter) {
    creator->ChangeCharacter(Index);
    menu->OpenPanelByName("Home");
  } else {
    menu->OpenPanelByName("NewCharacter");
    creator->SelectCreateCharacter(Index);
  }
}

void GUICharacterPreset::OnPointerEnter(PointerEventData&) {
  if (GUICharacterPresetLoader* strip = loader->get())
    if (UIText* description = strip->Description.get()) description->text = Description;
}

}  // namespace norvo
