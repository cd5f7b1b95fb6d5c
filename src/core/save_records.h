#pragma once
// Value records of the character save: a saved character and the result of creating one.
#include <string>

namespace norvo {

struct CharacterSaveData {
  std::string PlayerName;
  std::string CharacterKey;
  int CharacterIndex = 0;
};

struct CreateResult {
  bool IsSuccess = false;
  std::string CharacterKey;
};

}  // namespace norvo
