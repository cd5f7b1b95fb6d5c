#pragma once
// The main menu: the pages of the menu scene, its start buttons and which level to play and how
// to start it.
#include <string>

#include "core/norvo_game_type.h"
#include "ui/kit/panels_manager.h"

namespace norvo {

class CharacterCreatorCanvas;
class UIText;

class MainMenuManager : public PanelsManager {
 public:
  std::string SceneStart = "wastefield";
  Ref<UIText> CharacterName;  // shows the player's name
  Ref<SceneObject> Preloader;
  NorvoGameType StartType = NorvoGameType::Single;
  Ref<CharacterCreatorCanvas> characterCreator;

  // The live main menu of a world.
  static MainMenuManager* menu(World& world);

  void Awake() override;
  void Start() override;
  void Update() override;
  void EnterGame(NorvoGameType type);
  void LevelSelected(std::string name);

  // ---- the buttons ----
  void StartSinglePlayer();
  void HostGameOnline();
  void HostGame();
  void ConnectIP();
  void FindInternetGame();
  void StopFindGame();
  void ConnectingDeny();
  void ExitGame();
  void YinSiZhengCe();  // the privacy page, shown by the host

 private:
  void escapeGoesBack();
  PerInstance<bool> fieldWasFocused_;
};

}  // namespace norvo
