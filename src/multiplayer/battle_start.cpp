#include "multiplayer/battle_start.h"

#include "ai/ai_character_shooter_nav.h"
#include "ai/enemy_spawner.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/replication/network_peer.h"
#include "vehicles/airplane.h"
#include "vehicles/airplane_spawner.h"
#include "vehicles/character_driver.h"

namespace norvo {

NORVO_COMPONENT(BattleStart, Component) {
  type.fields<&Self::AirplaneObject, &Self::CountdownToPlane>().nonNegative<&Self::CountdownToPlane>();
}

void BattleStart::Awake() {
  // Every machine must know the airplane's template before the server spawns one.
  if (SceneObject* plane = AirplaneObject.get()) world().service<NetworkPeer>().RegisterSpawnable(*plane);
}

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

void BattleStart::Update() {
  if (planeSent_ || !AirplaneObject || !world().service<NetworkPeer>().isServer()) return;
  if (world().time.timeSinceLevelLoad() <= CountdownToPlane) return;
  planeSent_ = true;
  SpawnPlane(false, Vec3{});
  getInThePlane();
}

void BattleStart::SpawnPlane(bool drop, Vec3 passingTo) {
  SceneObject* original = AirplaneObject.get();
  AirplaneSpawner* spawner = world().FindObjectOfType<AirplaneSpawner>();
  if (!original || !spawner) return;
  SceneObject* plane = world().Instantiate(*original, spawner->SpawnPoint(), Quat::identity());
  // Headed before it is spawned, so that every copy starts on its course.
  const Vec3 at = plane->transform().position();
  plane->transform().LookAt(Vec3{passingTo.x, at.y, passingTo.z});
  if (!world().service<NetworkPeer>().Spawn(plane)) {
    world().Destroy(plane);
    return;
  }
  world().log().Info("Spawn plane");
  if (auto* airplane = plane->GetComponent<Airplane>()) {
    airplane->DropSupply = drop;
    airplane->SetDrop(passingTo);
  }
}

void BattleStart::getInThePlane() {
  Airplane* airplane = world().FindObjectOfType<Airplane>();
  if (!airplane) return;
  for (SceneObject* player : world().FindObjectsWithTag("Player"))
    if (auto* driver = player->GetComponent<CharacterDriver>()) driver->PickupCarCallback(Ref<Vehicle>(airplane));
}

}  // namespace norvo
