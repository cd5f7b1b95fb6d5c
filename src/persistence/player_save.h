#pragma once
// The save component: the list of saved characters and their play state in the preference
// store. The character-list operations are what the start flow relies on; the store format
// itself is written by the concrete save component.
#include "persistence/save_records.h"
#include "platform/engine/component.h"

namespace norvo {

class PlayerSave : public Component {
 public:
  // Adds `character` under a new key; the result carries that key.
  virtual CreateResult CreateCharacter(CharacterSaveData character) = 0;
  virtual void RemoveCharacter(CharacterSaveData character) = 0;
};

}  // namespace norvo
