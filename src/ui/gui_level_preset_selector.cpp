#include "ui/gui_level_preset_selector.h"

#include "ui/main_menu_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(GUILevelPresetSelector, Component) {
  type.fields<&Self::GUIImage, &Self::Name, &Self::Detail, &Self::Level>().methods<&Self::Select>();
}

void GUILevelPresetSelector::Show(const LevelPreset& level) {
  Level = level;
  object().name = level.LevelName;
  if (UIImage* image = GUIImage.get()) image->sprite = level.Icon;
  if (UIText* name = Name.get()) name->text = level.LevelName;
  if (UIText* detail = Detail.get()) detail->text = level.Detail;
}

void GUILevelPresetSelector::Select() {
  MainMenuManager* menu = MainMenuManager::menu(world());
  if (!menu || Level.SceneName.empty()) return;
  menu->LevelSelected(Level.SceneName);
  menu->OpenPreviousPanel();
}

}  // namespace norvo
