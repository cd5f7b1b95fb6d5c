#pragma once
// The settings page, from the main menu and the pause menu: the player's name, mouse, key
// bindings, volumes, window, draw distance and the match-making address. Each change is stored
// and applied at once (ui/game_settings.h). A key is remapped by pressing its button and then
// the new key; Escape gives up; a key another action holds is refused and the page says which.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "ui/game_settings.h"

namespace norvo {

class KeyBindingRow;
class UIInputField;
class UIRect;
class UIText;

class SettingsPage : public Component {
 public:
  Ref<UIInputField> PlayerName, Sensitivity, MasterVolume, MusicVolume, EffectsVolume, WindowSize, MatchMaker;
  Ref<UIText> InvertText, FullscreenText, DrawDistanceText;
  Ref<UIText> Message;             // what the last change did, or why it was refused
  Ref<UIRect> KeyList;             // one row per action
  Ref<SceneObject> KeyRowTemplate;  // a KeyBindingRow

  // ---- bound to the page's fields and buttons ----
  void SetPlayerName(std::string text);
  void SetMouseSensitivity(std::string text);
  void ToggleInvertMouse();
  void SetMasterVolume(std::string text);
  void SetMusicVolume(std::string text);
  void SetEffectsVolume(std::string text);
  void SetWindowSize(std::string text);
  void ToggleFullscreen();
  void NextDrawDistance();
  void SetMatchMaker(std::string text);
  void ResetKeys();
  // The next key pressed becomes the action's.
  void ListenForKey(std::string actionId);

  const std::string& listeningFor() const { return *listening_; }
  // Escape is the page's this frame: it gives up a remap (whichever runs first, the page or the menu).
  bool takesEscape() const;

  void OnEnable() override;
  void Update() override;

 private:
  void commit(std::string message);  // stores, applies and says what changed
  void refuse(std::string message);
  void show();                        // the fields and rows from the settings
  void takeKey(KeyCode key);
  bool setVolume(float GameSettings::*volume, const std::string& text, const char* what);
  PerInstance<GameSettings> settings_;
  PerInstance<std::string> listening_;  // the action waiting for its key, or ""
  PerInstance<long long> gaveUpFrame_;
  PerInstance<std::vector<Ref<KeyBindingRow>>> rows_;
};

// One row of the key list: the action and its key; its button asks the page to listen.
class KeyBindingRow : public Component {
 public:
  Ref<UIText> ActionText, KeyText;
  std::string ActionId;
  Ref<SettingsPage> page;

  void Remap();
};

}  // namespace norvo
