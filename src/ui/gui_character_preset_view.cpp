#include "ui/gui_character_preset_view.h"

#include "core/character_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(GUICharacterPresetView, Component) { type.fields<&Self::GUIImage, &Self::Name, &Self::Description>(); }

void GUICharacterPresetView::OnEnable() {
  CharacterManager* characters = Norvo::Of(world()).characterManager.get();
  if (!characters) return;
  const int index = characters->characterCreate.CharacterIndex;
  if (index < 0 || static_cast<size_t>(index) >= characters->CharacterPresets.size()) return;
  const CharacterPreset& preset = characters->CharacterPresets[static_cast<size_t>(index)];
  if (UIImage* image = GUIImage.get()) image->sprite = preset.Icon;
  if (UIText* name = Name.get()) name->text = preset.Name;
  if (UIText* description = Description.get()) description->text = preset.Description;
}

}  // namespace norvo
