/*
 * Shows the loading overlay when a game begins and hides it when a scene has finished loading or
 * play starts, listening for loads only while the component is enabled.
 */
#include "core/level_manager.h"

#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(LevelPreset) {
  record.fields<&Self::LevelName, &Self::Detail, &Self::SceneName, &Self::Icon>();
}

NORVO_COMPONENT(LevelManager, Component) {
  type.fields<&Self::LevelPresets, &Self::Preloader>()
      .methods<&Self::OnGameIsBegin, &Self::OnGameplay>();
}
NORVO_REGISTRY_FILL(levelManager, LevelManager);

// The handler captures this, so OnDisable must remove it by its token, or a later load would call
// into a dead component.
void LevelManager::OnEnable() {
  *loadedToken_ = world().scenes().addLoadedHandler(
      [this](const Scene& scene, LoadSceneMode mode) { OnLevelFinishedLoading(scene, mode); });
}

void LevelManager::OnDisable() {
  world().scenes().removeLoadedHandler(*loadedToken_);
  *loadedToken_ = 0;
}

// Which scene loaded, and how, does not matter; an unset overlay is skipped.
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
