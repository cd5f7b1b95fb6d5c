#pragma once
// The main menu's start logic: which level to play and how to start it.
#include <string>

#include "core/norvo_game_type.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterCreatorCanvas;

class MainMenuManager : public Component {
 public:
  std::string SceneStart = "wastefield";
  NorvoGameType StartType = NorvoGameType::Single;
  Ref<CharacterCreatorCanvas> characterCreator;

  // The live main menu of a world.
  static MainMenuManager* menu(World& world);

  void Start() override;
  void EnterGame(NorvoGameType type);
};

}  // namespace norvo
