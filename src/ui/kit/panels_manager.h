#pragma once
// Every screen of the game is a set of named pages of which one is open at a time. The switcher
// opens, toggles and closes them and goes back to the page before; each page carries a
// PanelInstance that remembers where it was opened from and plays its open and close animation.
// A page with an animator stays up until its close animation reports Closed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/data.h"

namespace norvo {

class Animator;

// Whether stopping this world's clock stops only its own game: never while other machines share it.
bool GameMayPause(World& world);

// The in-game pause menu's page: opening it through a toggle pauses the game.
inline constexpr std::string_view kPauseMenuPage = "InGameMenu";

class PanelInstance : public Component {
 public:
  Ref<PanelInstance> PanelBefore;  // current when this page was opened through the switcher
  AssetName<kAnimatorControllerAsset> runtimeAnim;  // the animator's controller, remembered at creation
  bool LockMouse = false;          // read by the input side
  bool KeepsPause = false;         // a page of the pause menu (its settings): over it, the game stays stopped
  bool isClosed = false;           // the close animation has finished (at once without one)
  bool hasAnimator = false;

  // Shows or hides the page, playing its animator's "Open" state when there is one.
  void OpenPanel(bool active);
  // Called by the close animation.
  void Closed();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Animator* liveAnimator() const;  // active and enabled, or none
};

class PanelsManager : public Component {
 public:
  std::vector<Ref<SceneObject>> Pages;  // the first is the start page
  Ref<PanelInstance> currentPanel;
  Ref<PanelInstance> setPreviousPanel;  // an explicit back target, over PanelBefore

  void OpenPanel(PanelInstance& page);
  void OpenPanelByName(std::string name);
  void OpenPanelByNameNoPreviousSave(std::string name);
  // True when the page opened. "InGameMenu" pauses the game when it opens (unless other machines
  // share the game) and lets it run again, at its old speed, when it closes.
  bool TogglePanelByName(std::string name);
  void ClosePanel(PanelInstance& page);
  void ClosePanelByName(std::string name);
  void CloseAllPanels();
  void DisableAllPanels();
  static void CloseAllPanelsInTheScene(World& world);
  bool IsPanelOpened(std::string_view name) const;
  void SetPreviousPanel(PanelInstance* panel) { setPreviousPanel = Ref<PanelInstance>(panel); }
  void OpenPreviousPanel();

  // The page of that object name, first in Pages order; none when no page has it.
  PanelInstance* FindPanel(std::string_view name) const;

  void Awake() override;
  void Start() override;

 private:
  PanelInstance* page(SceneObject* object) const;  // its PanelInstance, added when missing
  void show(PanelInstance& page);
  Routine DisableWhenClosed(Ref<PanelInstance> page);
  void startDelayedDisable(PanelInstance& page);
  void pause();
  void tellToClose(PanelInstance& page);
  PerInstance<bool> holdsPause_;        // this switcher's pause menu stopped the clock
  PerInstance<float> pausedTimeScale_;  // the time scale it stopped, to give back
  PerInstance<bool> keepingPause_;      // a page that keeps the pause is opening
};

// The main menu's page switcher of a world. The lobby manager turns the menu's pages (the
// connecting page, the lobby) but comes before the menu in the folder order, so it reaches them
// through this slot, which the menu takes when it wakes.
class MenuPages {
 public:
  static Ref<PanelsManager>& Of(World& world);
};

}  // namespace norvo
