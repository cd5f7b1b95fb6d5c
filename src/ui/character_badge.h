#pragma once
// One saved character in the creator's list: its preset's picture, its name and its preset's
// name, a way to play it and a way to delete it.
#include "core/save_records.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterCreatorCanvas;
struct CharacterPreset;
class UIImage;
class UIText;

class CharacterBadge : public Component {
 public:
  Ref<UIImage> GUIImage;
  Ref<UIText> GUIName;
  Ref<UIText> GUIType;
  CharacterSaveData CharacterData;
  int Index = 0;
  PerInstance<Ref<CharacterCreatorCanvas>> CharacterCreatorS;

  // Fills the badge for entry `index` of the creator's list; `preset` is none when the record's
  // preset index is not one of the catalogue's.
  void Show(const CharacterSaveData& data, int index, CharacterCreatorCanvas& owner, const CharacterPreset* preset);
  void PlayThisCharacter();
  void Delete();
};

// A stored name as a badge shows it: at most `kShownNameLength` characters (UTF-8 aware), so a
// hand-edited store cannot push the badge's text over the list.
constexpr size_t kShownNameLength = 20;
std::string ShownName(const std::string& name);

}  // namespace norvo
