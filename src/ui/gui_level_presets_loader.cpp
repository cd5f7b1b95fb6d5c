#include "ui/gui_level_presets_loader.h"

#include "core/level_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/ui_rect.h"
#include "ui/gui_level_preset_selector.h"

namespace norvo {

NORVO_COMPONENT(GUILevelPresetsLoader, Component) {
  type.fields<&Self::LevelPresetPrefab, &Self::Canvas>().methods<&Self::DrawGameLobby>();
}

void GUILevelPresetsLoader::Start() { DrawGameLobby(); }

void GUILevelPresetsLoader::DrawGameLobby() {
  LevelManager* levels = Norvo::Of(world()).levelManager.get();
  SceneObject* prefab = LevelPresetPrefab.get();
  UIRect* container = Canvas.get();
  UIRect* prefabRect = prefab ? prefab->GetComponent<UIRect>() : nullptr;
  if (!levels || !container || !prefabRect) return;
  for (Transform* child : std::vector<Transform*>(container->transform().children()))
    if (&child->object() != prefab) world().Destroy(&child->object());
  const float step = prefabRect->height() + 5;
  const std::vector<LevelPreset>& presets = levels->LevelPresets;
  for (size_t i = 0; i < presets.size(); ++i) {
    SceneObject* card = world().Instantiate(*prefab, &container->object());
    card->SetActive(true);
    if (UIRect* rect = card->GetComponent<UIRect>()) rect->anchoredPosition = {5, -step * static_cast<float>(i)};
    if (auto* selector = card->GetComponent<GUILevelPresetSelector>()) selector->Show(presets[i]);
  }
  container->SetHeight(step * static_cast<float>(presets.size()));
}

}  // namespace norvo
