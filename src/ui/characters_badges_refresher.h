#pragma once
// On the page that lists the saved characters: each time the page comes up the list is read again,
// so a character made or removed elsewhere shows.
#include "platform/engine/component.h"

namespace norvo {

class CharacterCreatorCanvas;

class CharactersBadgesRefresher : public Component {
 public:
  Ref<CharacterCreatorCanvas> CharacterCreator;  // the scene's creator when not set

  void OnEnable() override;
};

}  // namespace norvo
