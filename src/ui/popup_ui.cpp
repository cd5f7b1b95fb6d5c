#include "ui/popup_ui.h"

#include <string>

#include "ads/ad_empty.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/gui_character_preset.h"
#include "ui/gui_character_preset_loader.h"

namespace norvo {

NORVO_COMPONENT(PopupUI, Component) {
  type.singleton();
  type.fields<&Self::PopupUIgo, &Self::GetIndex>()
      .methods<&Self::OpenUI, &Self::CloseUI, &Self::NewCharacter, &Self::NewCharacterCallBack>();
}

PopupUI* PopupUI::Instance(World& world) { return world.Singleton<PopupUI>(); }

void PopupUI::Awake() { CloseUI(); }

void PopupUI::OpenUI(int index) {
  if (index < 0 || static_cast<size_t>(index) >= CharacterList->size()) return;
  GetIndex = index;
  if (SceneObject* dialog = PopupUIgo.get()) dialog->SetActive(true);
}

void PopupUI::CloseUI() {
  if (SceneObject* dialog = PopupUIgo.get()) dialog->SetActive(false);
}

void PopupUI::NewCharacter() {
  AdEmpty* facade = AdEmpty::Instance(world());
  if (!facade) {
    world().log().Warning("No advertising facade: the character cannot be unlocked");
    return;
  }
  Ref<PopupUI> self(this);
  facade->Btn_NewCharacter([self] {
    if (PopupUI* unlock = self.get()) unlock->NewCharacterCallBack();
  });
}

void PopupUI::NewCharacterCallBack() {
  const bool known = GetIndex > 0 && static_cast<size_t>(GetIndex) < CharacterList->size();
  GUICharacterPreset* entry = known ? (*CharacterList)[static_cast<size_t>(GetIndex)].get() : nullptr;
  if (!entry) {
    world().log().Info(std::to_string(GetIndex) + "~~~~");
    world().log().Info(std::to_string(CharacterList->size()) + "````");
    CloseUI();
    return;
  }
  entry->Select();
  WirePresetEntry(*entry, true);
  if (GetIndex <= 4) world().prefs().SetInt("Get" + std::to_string(GetIndex), 1);
  CloseUI();
}

}  // namespace norvo
