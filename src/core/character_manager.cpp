#include "core/character_manager.h"

#include "core/game_manager.h"
#include "core/norvo.h"
#include "persistence/player_save.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_RECORD(CharacterPreset) {
  record.fields<&Self::CharacterPrefab, &Self::Icon, &Self::Name, &Self::Description>();
}

NORVO_COMPONENT(CharacterManager, Component) {
  type.fields<&Self::CharacterIndex, &Self::CharacterPresets>()
      .methods<&Self::SetCharacter, &Self::SelectCreateCharacter, &Self::CreateCharacter>();
}
NORVO_REGISTRY_FILL(characterManager, CharacterManager);

namespace {
// Registration and selection both go through the root, so they name the same object even if a
// preset points at a part inside the template. Null for an empty reference.
SceneObject* rootOf(const Ref<SceneObject>& prefab) {
  SceneObject* o = prefab.get();
  return o ? &o->transform().root().object() : nullptr;
}
}  // namespace

void CharacterManager::Start() {
  // Characters must be spawnable on every machine that plays a network game.
  if (!Norvo::Of(world()).gameNetwork) return;
  NetworkPeer& peer = world().service<NetworkPeer>();
  for (const auto& preset : CharacterPresets)
    if (SceneObject* root = rootOf(preset.CharacterPrefab)) peer.RegisterSpawnable(*root);
}

void CharacterManager::SetupCharacter(CharacterSaveData character) {
  SelectedCharacter = std::move(character);
  CharacterIndex = SelectedCharacter.CharacterIndex;
  SetCharacter();
}

void CharacterManager::SetCharacter() {
  CharacterIndex = SelectedCharacter.CharacterIndex;
  if (CharacterPresets.empty()) return;
  const int count = static_cast<int>(CharacterPresets.size());
  if (CharacterIndex >= count) CharacterIndex = count - 1;
  if (CharacterIndex < 0) CharacterIndex = 0;
  auto* gm = Norvo::Of(world()).gameManager.get();
  if (!gm) return;
  gm->UserName = gm->PlayerNameOr(SelectedCharacter.PlayerName);
  gm->CharacterKey = SelectedCharacter.CharacterKey;
  CharacterSelected = Ref<SceneObject>(rootOf(CharacterPresets[static_cast<size_t>(CharacterIndex)].CharacterPrefab));
}

// A fresh draft, so no name or key from an earlier one is left.
void CharacterManager::SelectCreateCharacter(int index) { characterCreate = {"", "", index}; }

CreateResult CharacterManager::SaveNewCharacter(std::string characterName) {
  auto* gm = Norvo::Of(world()).gameManager.get();
  auto* save = Norvo::Of(world()).playerSave.get();
  if (characterName.empty() || !gm || !save) return {false, ""};
  characterCreate.PlayerName = characterName;
  return save->CreateCharacter(characterCreate);
}

bool CharacterManager::CreateCharacter(std::string characterName) {
  auto* gm = Norvo::Of(world()).gameManager.get();
  if (!gm || characterName.empty()) return false;
  CreateResult result = SaveNewCharacter(characterName);
  if (!result.IsSuccess) return false;
  gm->UserName = gm->PlayerNameOr(characterName);
  gm->CharacterKey = result.CharacterKey;
  return true;
}

void CharacterManager::RemoveCharacter(CharacterSaveData character) {
  if (auto* save = Norvo::Of(world()).playerSave.get()) save->RemoveCharacter(std::move(character));
}

}  // namespace norvo
