#pragma once
// The strip of character presets, left to right and centred when narrower than its view. The
// first preset is always free; presets 1 to 4 are free once unlocked (preference "Get1" ...
// "Get4" = 1) and until then show their "Ad_Text" child and open the unlock dialog.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class GUICharacterPreset;
class UIRect;
class UIText;

class GUICharacterPresetLoader : public Component {
 public:
  Ref<SceneObject> CharacterPresetPrefab;  // one entry; a GUICharacterPreset and a UIButton on its root
  Ref<UIRect> Canvas;                      // the strip
  Ref<UIRect> View;                        // what shows of it
  Ref<UIText> Description;                 // the hovered preset's description
  bool ChangeCharacter = false;            // the entries re-dress the loaded character
  PerInstance<std::vector<Ref<GUICharacterPreset>>> CharacterList;

  void Start() override;
  void Draw();
};

// Whether preset `index` can be chosen: the first always, 1 to 4 once unlocked, the others
// always (no preference unlocks them).
bool PresetUnlocked(World& world, int index);
// Points the entry's button at choosing its preset, or at the unlock dialog, and shows its
// "Ad_Text" child only in the second case.
void WirePresetEntry(GUICharacterPreset& entry, bool unlocked);

}  // namespace norvo
