#include "multiplayer/player_manager.h"

#include "characters/fps_fly_camera.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/character_manager.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/item_data.h"
#include "multiplayer/game_network.h"
#include "multiplayer/player_spawner.h"
#include "persistence/player_save.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(PlayerManager, Component) {
  type.fields<&Self::AutoRespawnDelay, &Self::AutoRespawn, &Self::AskForRespawn, &Self::SaveInterval,
              &Self::SavePlayer, &Self::SaveToServer, &Self::Spectre>()
      .nonNegative<&Self::SaveInterval>()
      .methods<&Self::SpectreMode, &Self::Reset, static_cast<void (Self::*)(int)>(&Self::Respawn)>();
}
NORVO_REGISTRY_FILL(playerManager, PlayerManager);

namespace {
std::string LevelName(const Component& c) {
  const Scene* scene = c.object().scene();
  return scene ? scene->name() : c.world().scenes().activeSceneName();
}
}  // namespace

// Every object of the level exists by now; a level without spawn points still plays, from the origin.
void PlayerManager::Awake() {
  if (world().FindObjectsOfType<PlayerSpawner>(true).empty())
    world().log().Warning("Level \"" + LevelName(*this) + "\" has no PlayerSpawner: players start at the origin");
}

void PlayerManager::Start() {
  *savePlayerTemp_ = SavePlayer;
  *autoRespawntmp_ = AutoRespawn;
  *askForRespawntmp_ = AskForRespawn;
  // A camera on this same object comes first; the whole world is searched only if there is none.
  // When that fails too, followWithSpectre repeats the search.
  GetComponentUnlessSet(Spectre);
  if (!Spectre) Spectre = Ref<SpectreCamera>(world().FindObjectOfType<SpectreCamera>());
}

SceneObject* PlayerManager::InstantiatePlayer(int playerID, std::string userID, std::string userName,
                                              std::string characterKey, int characterIndex, uint8_t team,
                                              int spawner) {
  CharacterManager* characters = Norvo::Of(world()).characterManager.get();
  if (!characters || characters->CharacterPresets.empty()) {
    world().log().Warning("Level \"" + LevelName(*this) + "\" has no player character: no CharacterManager preset");
    return nullptr;
  }
  // The index is the joining player's choice.
  if (characterIndex < 0 || characterIndex >= static_cast<int>(characters->CharacterPresets.size())) return nullptr;
  SceneObject* prefab = characters->CharacterPresets[static_cast<size_t>(characterIndex)].CharacterPrefab.get();
  if (!prefab) {
    world().log().Warning("Level \"" + LevelName(*this) + "\" has no player character: character preset " +
                          std::to_string(characterIndex) + " has no CharacterPrefab");
    return nullptr;
  }
  SceneObject& templ = prefab->transform().root().object();
  // Every machine registers the catalogue when its menu starts; a level opened directly may spawn first.
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->RegisterSpawnable(templ);
  // A player alone starts where the level lays its loot out, looking at the nearest of it.
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  const bool alone = network && network->singlePlayer && spawner < 0;
  const Vec3 at = FindASpawnPoint(alone ? 0 : spawner);
  SceneObject* player = world().Instantiate(templ, at, alone ? FacingNearestLoot(world(), at) : Quat::identity());
  if (auto* character = player->GetComponent<CharacterSystem>()) {
    character->SetSyncVar<&DamageManager::NetID>(playerID);
    character->SetSyncVar<&DamageManager::Team>(team);
    character->SetSyncVar<&CharacterSystem::CharacterKey>(std::move(characterKey));
    character->SetSyncVar<&DamageManager::UserName>(std::move(userName));
    character->SetSyncVar<&DamageManager::UserID>(std::move(userID));
  }
  MouseLock::Of(world()).SetMouseLocked(true);
  return player;
}

Quat FacingNearestLoot(World& world, Vec3 from) {
  const ItemData* nearest = nullptr;
  float best = 0;
  for (const ItemData* item : world.FindObjectsOfType<ItemData>()) {
    const Vec3 d = item->transform().position() - from;
    const float flat = d.x * d.x + d.z * d.z;
    if (flat < 0.25f || (nearest && flat >= best)) continue;
    nearest = item;
    best = flat;
  }
  if (!nearest) return Quat::identity();
  const Vec3 d = nearest->transform().position() - from;
  return Quat::LookRotation(Vec3{d.x, 0, d.z});
}

std::vector<Vec3> PlayerManager::SpawnPoints() const {
  std::vector<Vec3> points;
  for (const PlayerSpawner* spawner : world().FindObjectsOfType<PlayerSpawner>())
    points.push_back(spawner->transform().position());
  return points;
}

Vec3 PlayerManager::FindASpawnPoint(int spawner) {
  const std::vector<Vec3> points = SpawnPoints();
  if (points.empty()) return Vec3{};
  const int count = static_cast<int>(points.size());
  if (spawner < 0 || spawner >= count) spawner = world().random.Range(0, count);
  return points[static_cast<size_t>(spawner)];
}

// Does nothing while the character lives or when there is none, so a repeated request cannot
// restart a living character.
void PlayerManager::Respawn(int spawner) {
  if (CharacterSystem* c = PlayingCharacter.get(); c && !c->IsAlive) c->ReSpawn(spawner);
}

void PlayerManager::Respawn(uint8_t team, int spawner) {
  if (CharacterSystem* c = PlayingCharacter.get(); c && !c->IsAlive) c->ReSpawn(team, spawner);
}

void PlayerManager::losePage(bool open) {
  PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get();
  if (!hud || hud->IsPanelOpened(kLosePage) == open) return;
  if (open)
    hud->OpenPanelByName(std::string(kLosePage));
  else
    hud->ClosePanelByName(std::string(kLosePage));
}

void PlayerManager::SpectreMode(bool enable) {
  spectreMode = enable;
  losePage(false);
  if (SpectreCamera* spectre = Spectre.get()) {
    spectre->SetEnabled(!enable);
    if (auto* fly = spectre->GetComponent<FPSFlyCamera>(); fly && enable) fly->SetEnabled(true);
  }
}

void PlayerManager::Reset() {
  spectreMode = false;
  SavePlayer = *savePlayerTemp_;
  AutoRespawn = *autoRespawntmp_;
  AskForRespawn = *askForRespawntmp_;
}

void PlayerManager::Update() {
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!game || !game->IsPlaying) return;
  const double now = world().time.time;
  // The search runs only while the reference is empty, and before the branch below, so a character
  // found now is handled in the same frame.
  if (!PlayingCharacter) findPlayingCharacter();
  if (CharacterSystem* character = PlayingCharacter.get()) {
    if (character->IsAlive)
      keepAlive(*character, now);
    else
      whileDead(now);
  }
  followWithSpectre();
}

void PlayerManager::findPlayingCharacter() {
  CharacterSystem* found = LocalPlayerCharacter(world());
  if (!found) return;
  PlayingCharacter = Ref<CharacterSystem>(found);
  spectreMode = false;
  if (SavePlayer) found->LoadCharacterData(SaveToServer);
}

// A save before the stored record has been applied would overwrite it with a fresh character.
void PlayerManager::keepAlive(CharacterSystem& character, double now) {
  if (Norvo::Of(world()).playerSave && character.saveApplied() && now >= *timeTemp_ + SaveInterval) {
    *timeTemp_ = now;
    if (SavePlayer) character.SaveCharacterData(SaveToServer);
  }
  *timeAlivetmp_ = now;
  losePage(false);
}

// Without AutoRespawn the display's "Lose" page takes the player on, unless it watches as a
// spectator.
void PlayerManager::whileDead(double now) {
  if (!AutoRespawn) {
    if (!spectreMode) losePage(true);
    return;
  }
  if (now <= *timeAlivetmp_ + AutoRespawnDelay) return;
  Respawn(-1);
  losePage(false);
  *timeAlivetmp_ = now;
  world().log().Info("Chaacter respawned (" + std::to_string(static_cast<int>(world().time.timeSinceLevelLoad())) +
                     ")");
}

void PlayerManager::followWithSpectre() {
  SpectreCamera* spectre = Spectre.get();
  CharacterSystem* character = PlayingCharacter.get();
  if (!spectre || !character) {
    if (!spectre) Spectre = Ref<SpectreCamera>(world().FindObjectOfType<SpectreCamera>());
    return;
  }
  if (character->IsAlive) {
    spectre->Active(false);
    // The target is refreshed while the camera is inactive, so at death it already points at the
    // place where the character was last alive.
    spectre->LookingAt(character->transform().position());
    character->spectreThis = true;
  } else {
    spectre->Active(true);
  }
}

// Catches what happened since the last periodic save. It keeps the same saveApplied condition as
// keepAlive, and a dead character is not written.
void PlayerManager::OnApplicationQuit() {
  CharacterSystem* character = PlayingCharacter.get();
  if (SavePlayer && character && character->IsAlive && character->saveApplied())
    character->SaveCharacterData(SaveToServer);
}

}  // namespace norvo
