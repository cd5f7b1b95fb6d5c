#pragma once
// The catalogue of playable characters and the current selection.
#include <string>
#include <vector>

#include "core/save_records.h"
#include "platform/engine/component.h"

namespace norvo {

struct CharacterPreset {
  Ref<SceneObject> CharacterPrefab;  // template whose root carries the character component
  std::string Icon;                  // image
  std::string Name;
  std::string Description;
};

class CharacterManager : public Component {
 public:
  int CharacterIndex = 0;
  std::vector<CharacterPreset> CharacterPresets;
  CharacterSaveData characterCreate;    // the record being built by the character creator
  CharacterSaveData SelectedCharacter;  // the saved character chosen to play
  Ref<SceneObject> CharacterSelected;   // template of the selected character

  void Start() override;

  void SetupCharacter(CharacterSaveData character);
  void SetCharacter();
  void SelectCreateCharacter(int index);
  bool CreateCharacter(std::string characterName);
  CreateResult SaveNewCharacter(std::string characterName);
  void RemoveCharacter(CharacterSaveData character);
};

}  // namespace norvo
