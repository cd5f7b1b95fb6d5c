#include "ui/character_creator_canvas.h"

#include "characters/character_animation.h"
#include "characters/character_foot_step.h"
#include "characters/character_motor.h"
#include "characters/fps_controller.h"
#include "characters/human_character.h"
#include "characters/player_view.h"
#include "characters/fps_camera.h"
#include "characters/vehicle_driving.h"
#include "core/character_manager.h"
#include "ui/main_menu_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "persistence/player_save.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/kit/list_rows.h"
#include "platform/ui/ui_rect.h"
#include "ui/character_badge.h"

namespace norvo {

NORVO_COMPONENT(CharacterCreatorCanvas, Component) {
  type.fields<&Self::CharacterBadgePrefab, &Self::Canvas, &Self::indexCharacter, &Self::previewSpot,
              &Self::BackWithCharacters>()
      .methods<&Self::Setup, &Self::RestartLoadCharacters, &Self::CreateCharacter, &Self::ChangeCharacter,
               &Self::SetCharacter, &Self::SelectCreateCharacter, &Self::RemoveCharacter,
               &Self::DrawCharactersToCanvas, &Self::ClearCanvas>();
}

namespace {

// The name every new character starts with.
constexpr const char* kNewCharacterName = "玩家";

// The preview only stands there: nothing of it may walk, think, animate or take input.
template <class... Parts>
void SwitchOff(SceneObject& object) {
  (
      [&] {
        if (Component* part = object.GetComponent<Parts>()) part->SetEnabled(false);
      }(),
      ...);
}

bool InRange(int index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

}  // namespace

CharacterManager* CharacterCreatorCanvas::catalogue() const { return Norvo::Of(world()).characterManager.get(); }

void CharacterCreatorCanvas::Start() {
  Setup();
  RestartLoadCharacters();
}

void CharacterCreatorCanvas::Setup() {
  ClearCanvas();
  indexCharacter = world().prefs().GetInt("INDEX_CRE_CHAR", 0);
}

void CharacterCreatorCanvas::RestartLoadCharacters() {
  StopCoroutine(*loading_);
  *loading_ = StartCoroutine(LoadCharacters());
}

Routine CharacterCreatorCanvas::LoadCharacters() {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  if (!save) co_return;
  Characters = save->LoadAllCharacters();
  DrawCharactersToCanvas();
  if (SceneObject* back = BackWithCharacters.get()) back->SetActive(!Characters.empty());
  if (Characters.empty()) {
    if (MainMenuManager* menu = MainMenuManager::menu(world())) menu->OpenPanelByName("CreateCharacter");
    co_return;
  }
  const int last = static_cast<int>(Characters.size()) - 1;
  indexCharacter = indexCharacter > last ? last : indexCharacter < 0 ? 0 : indexCharacter;
  characterLoaded = Characters[static_cast<size_t>(indexCharacter)];
  if (CharacterManager* characters = catalogue()) characters->SetupCharacter(characterLoaded);
  ShowPreview();
}

void CharacterCreatorCanvas::ShowPreview() {
  CharacterManager* characters = catalogue();
  SceneObject* chosen = characters ? characters->CharacterSelected.get() : nullptr;
  if (!chosen) return;
  if (SceneObject* old = characterPreviewer->get()) world().Destroy(old);
  SceneObject* spot = previewSpot.get();
  SceneObject* preview = spot ? world().Instantiate(*chosen, spot->transform().position(), spot->transform().rotation())
                              : world().Instantiate(*chosen);
  *characterPreviewer = Ref<SceneObject>(preview);
  if (auto* inventory = preview->GetComponent<CharacterInventory>()) inventory->SetupStarterItem();
  SwitchOff<CharacterMotor, HumanCharacter, CharacterInventory, CharacterAnimation, CharacterFootStep,
            VehicleDriving, FPSController>(*preview);
  if (auto* view = preview->GetComponent<PlayerView>())
    if (FPSCamera* rig = view->FPSCamera.get()) rig->object().SetActive(false);
}

void CharacterCreatorCanvas::CreateCharacter() {
  CharacterManager* characters = catalogue();
  if (!characters || !characters->CreateCharacter(kNewCharacterName)) return;
  Setup();
  RestartLoadCharacters();
  if (MainMenuManager* menu = MainMenuManager::menu(world())) menu->OpenPanelByNameNoPreviousSave("Home");
}

void CharacterCreatorCanvas::ChangeCharacter(int index) {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  CharacterManager* characters = catalogue();
  if (!save || !characters || !InRange(index, characters->CharacterPresets.size())) return;
  ClearCanvas();
  characterLoaded.CharacterIndex = index;
  if (save->UpdateCharacter(characterLoaded)) RestartLoadCharacters();
}

void CharacterCreatorCanvas::SelectCharacter(CharacterSaveData data) {
  // The selection is remembered so that the next visit (and the next run) starts from it.
  for (size_t i = 0; i < Characters.size(); ++i)
    if (Characters[i].CharacterKey == data.CharacterKey) {
      indexCharacter = static_cast<int>(i);
      world().prefs().SetInt("INDEX_CRE_CHAR", indexCharacter);
    }
  characterLoaded = data;
  if (CharacterManager* characters = catalogue()) characters->SetupCharacter(std::move(data));
  ShowPreview();
  if (MainMenuManager* menu = MainMenuManager::menu(world())) menu->OpenPanelByName("EnterWorld");
}

void CharacterCreatorCanvas::SetCharacter() {
  if (CharacterManager* characters = catalogue()) characters->SetCharacter();
}

void CharacterCreatorCanvas::SelectCreateCharacter(int index) {
  CharacterManager* characters = catalogue();
  if (characters && InRange(index, characters->CharacterPresets.size())) characters->SelectCreateCharacter(index);
}

void CharacterCreatorCanvas::RemoveCharacter(int index) {
  CharacterManager* characters = catalogue();
  if (!characters || !InRange(index, Characters.size())) return;
  characters->RemoveCharacter(Characters[static_cast<size_t>(index)]);
  RestartLoadCharacters();
}

void CharacterCreatorCanvas::DrawCharactersToCanvas() {
  ClearCanvas();
  UIRect* container = Canvas.get();
  SceneObject* prefab = CharacterBadgePrefab.get();
  UIRect* prefabRect = prefab ? prefab->GetComponent<UIRect>() : nullptr;
  if (!container || !prefabRect) return;
  const std::vector<CharacterPreset>* presets = catalogue() ? &catalogue()->CharacterPresets : nullptr;
  const auto badges = RebuildRows(*container, *prefab, Characters.size(), [&](SceneObject& copy, size_t i) {
    copy.transform().setLocalScale(prefab->transform().localScale());
    if (CharacterBadge* badge = copy.GetComponent<CharacterBadge>()) {
      const CharacterSaveData& data = Characters[i];
      const CharacterPreset* preset =
          presets && InRange(data.CharacterIndex, presets->size()) ? &(*presets)[static_cast<size_t>(data.CharacterIndex)]
                                                                  : nullptr;
      badge->Show(data, static_cast<int>(i), *this, preset);
    }
  });
  StackRows(*container, badges, prefabRect->height() + 5);
}

void CharacterCreatorCanvas::ClearCanvas() {
  if (UIRect* container = Canvas.get()) ClearRows(*container, CharacterBadgePrefab.get());
}

}  // namespace norvo
