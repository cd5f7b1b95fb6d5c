#include "core/level_manager.h"

#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(LevelPreset) {
  record.field("LevelName", &LevelPreset::LevelName)
      .field("Detail", &LevelPreset::Detail)
      .field("SceneName", &LevelPreset::SceneName)
      .field("Icon", &LevelPreset::Icon);
}

NORVO_COMPONENT(LevelManager, Component) {
  type.field("LevelPresets", &LevelManager::LevelPresets)
      .field("Preloader", &LevelManager::Preloader)
      .method("OnGameIsBegin", &LevelManager::OnGameIsBegin)
      .method("OnGameplay", &LevelManager::OnGameplay);
}
NORVO_REGISTRY_FILL(levelManager, LevelManager);

void LevelManager::OnEnable() {
  *loadedToken_ = world().scenes().addLoadedHandler(
      [this](const Scene& scene, LoadSceneMode mode) { OnLevelFinishedLoading(scene, mode); });
}

void LevelManager::OnDisable() {
  world().scenes().removeLoadedHandler(*loadedToken_);
  *loadedToken_ = 0;
}

void LevelManager::OnLevelFinishedLoading(const Scene&, LoadSceneMode) {
  if (auto* p = Preloader.get()) p->SetActive(false);
}

void LevelManager::OnGameIsBegin() {
  if (auto* p = Preloader.get()) p->SetActive(true);
}

void LevelManager::OnGameplay() {
  if (auto* p = Preloader.get()) p->SetActive(false);
}

bool LevelManager::isSceneCurrentlyLoaded(std::string sceneName_no_extention) {
  return world().scenes().isLoaded(sceneName_no_extention);
}

}  // namespace norvo
