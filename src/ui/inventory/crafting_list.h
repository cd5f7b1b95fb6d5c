#pragma once
// The crafting page: a row per recipe of the scene's crafting manager; the selected row opens to
// its ingredients (how many the player holds of each), its progress while it is being made and
// the button that makes it.
#include "platform/engine/component.h"

namespace norvo {

class GUICraftListLoader;
class GUIItemDataNeed;
class UIButton;
class UIImage;
class UIRect;
class UIText;
class ValueBar;
struct ItemCrafter;

class GUICraft : public Component {
 public:
  Ref<UIText> Name;
  Ref<UIImage> Icon;
  const ItemCrafter* Crafter = nullptr;  // one of the manager's recipes
  int Index = 0;
  Ref<GUICraftListLoader> CrafterLoader;

  // Selects this row, or shuts it when it is the selected one.
  void Craft();
  void Start() override;
  void Update() override;
};

class GUICrafting : public GUICraft {
 public:
  Ref<ValueBar> Process;
  Ref<UIButton> CraftButton;

  void ConfirmCraft();
  void CancelCraft();
  void Update() override;
};

class GUICraftListLoader : public Component {
 public:
  Ref<UIRect> Canvas;
  Ref<GUICraft> GUICraftPrefab;
  Ref<GUICrafting> GUICraftingPrefab;
  Ref<GUIItemDataNeed> GUICraftNeed;
  int indexSelected = -1;

  void SetupCrafterList();
  void SelectCraft(int index, const ItemCrafter* crafter);
  // The ingredient rows of the recipe below `offset`; their height together.
  float DrawNeeds(const ItemCrafter& crafter, float offset);
  void Clear();

  void OnEnable() override;
};

// Whole seconds left, as the progress bar says it: 2.7 s is "2 SEC.".
std::string SecondsLeftText(float seconds);

}  // namespace norvo
