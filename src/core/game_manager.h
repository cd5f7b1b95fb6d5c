#pragma once
// The local player's profile and the match flags; kept alive across scene loads.
#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"

namespace norvo {

class GameManager : public Component {
 public:
  std::string UserName;
  std::string Team;          // no game logic reads it
  std::string UserID;
  std::string CharacterKey;
  int PlayerNetID = -1;      // connection id of the local player; -1 = none
  int BotNumber = 1;
  int BotMax = 20;
  bool IsRefreshing = false; // no game logic reads it
  std::shared_ptr<SceneLoadHandle> loadingScene;
  bool IsPlaying = false;
  bool IsBattleStart = false;  // while false no damage is applied

  void Awake() override;
  void Start() override;

  void UpdateProfile();
  // The name the player goes by: the profile's, once the player has set one (the settings page),
  // else the chosen character's own.
  std::string PlayerNameOr(const std::string& characterName) const;
  void RestartGame();
  void QuitGame();
  void StartLoadLevel(std::string level);
  void ADShowTable() {}
  void ADShowNative() {}
};

}  // namespace norvo
