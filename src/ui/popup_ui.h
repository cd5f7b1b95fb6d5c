#pragma once
// The dialog that unlocks a locked character preset in return for a rewarded advertisement:
// NewCharacter asks for the reward, and the reward's callback is what unlocks.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class GUICharacterPreset;

class PopupUI : public Component {
 public:
  Ref<SceneObject> PopupUIgo;  // the dialog
  PerInstance<std::vector<Ref<GUICharacterPreset>>> CharacterList;  // the strip's entries
  int GetIndex = 0;            // the preset the dialog is about

  // The live dialog of a world.
  static PopupUI* Instance(World& world);

  void Awake() override;
  // Opens the dialog for preset `index` (one of the strip's entries; others are ignored).
  void OpenUI(int index);
  void CloseUI();
  void NewCharacter();
  void NewCharacterCallBack();
};

}  // namespace norvo
