#include "ui/gui_character_preset_loader.h"

#include <string>

#include "core/character_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/kit/list_rows.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/gui_character_preset.h"
#include "ui/popup_ui.h"

namespace norvo {

NORVO_COMPONENT(GUICharacterPresetLoader, Component) {
  type.fields<&Self::CharacterPresetPrefab, &Self::Canvas, &Self::View, &Self::Description, &Self::ChangeCharacter>()
      .methods<&Self::Draw>();
}

bool PresetUnlocked(World& world, int index) {
  if (index < 1 || index > 4) return true;
  return world.prefs().GetInt("Get" + std::to_string(index), 0) == 1;
}

void WirePresetEntry(GUICharacterPreset& entry, bool unlocked) {
  if (Transform* ad = entry.transform().Find("Ad_Text")) ad->object().SetActive(!unlocked);
  UIButton* button = entry.GetComponent<UIButton>();
  if (!button) return;
  button->onClick.calls.clear();
  button->onClick.RemoveAllListeners();
  Ref<GUICharacterPreset> self(&entry);
  const int index = entry.Index;
  World& world = entry.world();
  if (unlocked)
    button->onClick.AddListener([self] {
      if (GUICharacterPreset* preset = self.get()) preset->Select();
    });
  else
    button->onClick.AddListener([&world, index] {
      if (PopupUI* unlock = PopupUI::Instance(world)) unlock->OpenUI(index);
    });
}

void GUICharacterPresetLoader::Start() { Draw(); }

void GUICharacterPresetLoader::Draw() {
  CharacterManager* characters = Norvo::Of(world()).characterManager.get();
  SceneObject* prefab = CharacterPresetPrefab.get();
  UIRect* strip = Canvas.get();
  UIRect* prefabRect = prefab ? prefab->GetComponent<UIRect>() : nullptr;
  if (!characters || !strip || !prefabRect) return;
  CharacterList->clear();
  const std::vector<CharacterPreset>& presets = characters->CharacterPresets;
  const float w = prefabRect->width();
  const float total = (w + 5) * static_cast<float>(presets.size());
  const float viewWidth = View ? View->width() : 0;
  const float margin = total < viewWidth ? (viewWidth - total) / 2 : 0;
  RebuildRows(*strip, *prefab, presets.size(), [&](SceneObject& copy, size_t i) {
    if (UIRect* rect = copy.GetComponent<UIRect>())
      rect->anchoredPosition = {margin + (w + 5) * static_cast<float>(i) + w / 2, 5};
    GUICharacterPreset* entry = copy.GetComponent<GUICharacterPreset>();
    if (!entry) return;
    const CharacterPreset& preset = presets[i];
    entry->Index = static_cast<int>(i);
    entry->changeCharacter = ChangeCharacter;
    entry->Description = preset.Description;
    *entry->loader = Ref<GUICharacterPresetLoader>(this);
    if (UIImage* image = entry->GUIImage.get()) image->sprite = preset.Icon;
    if (UIText* name = entry->Name.get()) name->text = preset.Name;
    WirePresetEntry(*entry, PresetUnlocked(world(), entry->Index));
    CharacterList->push_back(Ref<GUICharacterPreset>(entry));
  });
  strip->SetWidth(2 * margin + total);
  if (PopupUI* unlock = PopupUI::Instance(world())) *unlock->CharacterList = *CharacterList;
}

}  // namespace norvo
