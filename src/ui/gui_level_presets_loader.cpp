#include "ui/gui_level_presets_loader.h"

#include "core/level_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/kit/list_rows.h"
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
  const std::vector<LevelPreset>& presets = levels->LevelPresets;
  const auto cards = RebuildRows(*container, *prefab, presets.size(), [&](SceneObject& card, size_t i) {
    if (auto* selector = card.GetComponent<GUILevelPresetSelector>()) selector->Show(presets[i]);
  });
  StackRows(*container, cards, prefabRect->height() + 5);
}

}  // namespace norvo
