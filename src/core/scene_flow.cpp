/*
 * Two components that each act in Start: one loads the scene named by SceneName in Single mode,
 * the other hands its own object to the world to be kept across loads.
 */
#include "core/scene_flow.h"

#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(NextScene, Component) { type.fields<&Self::SceneName>(); }
NORVO_COMPONENT(DontDestroyOnLoad, Component) {}

void NextScene::Start() { world().scenes().LoadScene(SceneName, LoadSceneMode::Single); }

void DontDestroyOnLoad::Start() { world().DontDestroyOnLoad(&object()); }

}  // namespace norvo
