#include "multiplayer/battle_start.h"

#include "ai/ai_character_shooter_nav.h"
#include "ai/enemy_spawner.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(BattleStart, Component) {}

void BattleStart::Start() {
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!game) return;
  game->IsPlaying = true;
  game->IsBattleStart = true;
  if (world().service<NetworkPeer>().isServer()) {
    SpawnAI();
    EquipItemAI();
  }
}

namespace {
// The match's bots come from the spawner that waits to be asked; a level with only timed
// spawners lends its first.
EnemySpawner* BotSpawner(World& world) {
  std::vector<EnemySpawner*> spawners = world.FindObjectsOfType<EnemySpawner>();
  for (EnemySpawner* s : spawners)
    if (!s->AutoSpawn) return s;
  return spawners.empty() ? nullptr : spawners.front();
}
}  // namespace

void BattleStart::SpawnAI() {
  GameManager* game = Norvo::Of(world()).gameManager.get();
  EnemySpawner* spawner = BotSpawner(world());
  if (!game || !spawner || game->BotNumber <= 0) return;
  spawner->MaxObject = game->BotNumber;
  AIs.clear();
  for (SceneObject* bot : spawner->Spawn(game->BotNumber))
    if (auto* brain = bot ? bot->GetComponent<AICharacterShooterNav>() : nullptr) {
      brain->Fighting = false;
      AIs.emplace_back(brain);
    }
}

void BattleStart::EquipItemAI() {
  for (const Ref<AICharacterShooterNav>& ref : AIs) {
    AICharacterShooterNav* brain = ref.get();
    if (!brain) continue;
    if (CharacterSystem* body = brain->character.get())
      if (CharacterInventory* inventory = body->inventory.get()) inventory->ApplyStarterItem();
    brain->Fighting = true;
  }
}

}  // namespace norvo
