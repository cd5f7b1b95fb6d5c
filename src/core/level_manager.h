#pragma once
// The catalogue of levels and the loading overlay. It sits on the lobby manager's object so
// that "OnGameIsBegin", sent there when the server begins the game, reaches it.
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/scene.h"

namespace norvo {

struct LevelPreset {
  std::string LevelName;  // shown
  std::string Detail;     // shown
  std::string SceneName;  // the scene to load
  std::string Icon;       // image
};

class LevelManager : public Component {
 public:
  std::vector<LevelPreset> LevelPresets;
  Ref<SceneObject> Preloader;  // the loading overlay

  void OnEnable() override;
  void OnDisable() override;

  void OnGameIsBegin();
  void OnGameplay();
  void OnLevelFinishedLoading(const Scene& scene, LoadSceneMode mode);
  bool isSceneCurrentlyLoaded(std::string sceneName_no_extention);

 private:
  PerInstance<int> loadedToken_;
};

}  // namespace norvo
