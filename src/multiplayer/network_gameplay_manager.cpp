#include "multiplayer/network_gameplay_manager.h"

#include <algorithm>
#include <cmath>

#include "ai/ai_character_shooter_nav.h"
#include "ai/enemy_spawner.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "multiplayer/players_manager.h"
#include "multiplayer/score_manager.h"
#include "platform/engine/reflect.h"
#include "platform/math/mathf.h"
#include "platform/replication/network_peer.h"
#include "ui/player_hud_canvas.h"
#include "vehicles/airplane.h"
#include "vehicles/airplane_spawner.h"
#include "vehicles/character_driver.h"

namespace norvo {

NORVO_RECORD(DeadArea) {
  record.fields<&Self::Time, &Self::EscapeTime, &Self::Radius, &Self::Damage, &Self::AirDrop>();
}

NORVO_COMPONENT(ZoneSchedule, Component) { type.fields<&Self::DeadAreas, &Self::Centre>(); }

NORVO_NETWORK_COMPONENT(NetworkGameplayManager, NetworkBehaviour) {
  type.fields<&Self::playersManager, &Self::scoreManager, &Self::chatLog, &Self::CountdownToPlane,
              &Self::AirplaneObject, &Self::DeadAreas, &Self::SafeArea, &Self::DeadArea, &Self::ReturnToMenuDelay>()
      .nonNegative<&Self::CountdownToPlane>()
      .syncVars<&Self::PlayersAlive, &Self::PlayersAliveMax, &Self::CentreArea, &Self::Radius, &Self::LerpValue>()
      .syncVar<&Self::IsBattleStart, &Self::OnBattleStartChanged>()
      .syncVars<&Self::currentArea, &Self::positionTmp, &Self::scaleTmp>()
      .commands<&Self::CmdStartNewArea>()
      .rpcs<&Self::RpcStartNewArea>()
      .targetRpcs<&Self::TargetPlayerKilled, &Self::TargetPlayerWin>()
      .methods<&Self::EquipItemAI>();
}

float ClosingProgress(double now, double escapeStart, float escapeTime) {
  if (!(escapeTime > 0)) return 1;
  return mathf::Clamp01(static_cast<float>(1.0 - ((escapeTime + escapeStart) - now) / escapeTime));
}

bool OutsideRing(Vec3 position, Vec3 ringCentre, float ringDiameter) {
  const float dx = position.x - ringCentre.x, dz = position.z - ringCentre.z;
  return std::sqrt(dx * dx + dz * dz) > ringDiameter / 2;
}

namespace {
void Show(SceneObject* object, bool shown) {
  if (object) object->SetActive(shown);
}

GameManager* Game(World& world) { return Norvo::Of(world).gameManager.get(); }
}  // namespace

namespace {
// The drop airplane from the level's spawner, headed over `passingTo` before it is spawned so that
// every copy starts on its course.
SceneObject* SpawnAirplane(SceneObject& airplaneTemplate, bool drop, Vec3 passingTo) {
  World& world = airplaneTemplate.world();
  AirplaneSpawner* spawner = world.FindObjectOfType<AirplaneSpawner>();
  if (!spawner) return nullptr;
  SceneObject* plane = world.Instantiate(airplaneTemplate, spawner->SpawnPoint(), Quat::identity());
  const Vec3 at = plane->transform().position();
  plane->transform().LookAt(Vec3{passingTo.x, at.y, passingTo.z});
  if (auto* airplane = plane->GetComponent<Airplane>()) {
    airplane->DropSupply = drop;
    airplane->SetDrop(passingTo);
  }
  if (!world.service<NetworkPeer>().Spawn(plane)) {
    world.Destroy(plane);
    return nullptr;
  }
  return plane;
}

void SeatInAirplane(SceneObject& plane, SceneObject& player) {
  auto* airplane = plane.GetComponent<Airplane>();
  if (auto* driver = player.GetComponent<CharacterDriver>(); driver && airplane)
    driver->PickupCarCallback(Ref<Vehicle>(airplane));
}
}  // namespace

void NetworkGameplayManager::Awake() {
  // The game's own airplane unless something else was plugged in first.
  MatchPlanes& planes = world().service<MatchPlanes>();
  if (!planes.spawn) planes.spawn = &SpawnAirplane;
  if (!planes.seat) planes.seat = &SeatInAirplane;
  // Every machine must know the airplane's template before the server spawns one.
  if (SceneObject* plane = AirplaneObject.get()) world().service<NetworkPeer>().RegisterSpawnable(*plane);
  Agaxar = Ref<SceneObject>(world().Find("c"));
  Pular = Ref<SceneObject>(world().Find("Pular"));
  Show(Agaxar.get(), false);
  Show(Pular.get(), false);
  Norvo::Of(world()).NetworkGameplay = Ref<NetworkGameplayManager>(this);
  if (!playersManager) playersManager = Ref<PlayersManager>(object().GetComponent<PlayersManager>());
  if (!scoreManager) scoreManager = Ref<ScoreManager>(object().GetComponent<ScoreManager>());
  ScoreCalls::Plug(world(), this);
  SafeZone::Plug(world(), this);
}

// The game manager outlives the match: the next match, and the menu, must not find the battle begun.
void NetworkGameplayManager::OnDestroy() {
  if (GameManager* game = Game(world())) game->IsBattleStart = false;
  Norvo& registry = Norvo::Of(world());
  if (registry.NetworkGameplay.get() == this) registry.NetworkGameplay.reset();
  ScoreCalls::Unplug(world(), this);
  SafeZone::Unplug(world(), this);
}

void NetworkGameplayManager::Start() {
  IsBattleEnded = false;
  GameManager* game = Game(world());
  // A level opened on its own is played at once: its own game manager says so.
  const bool atOnce = game && game->IsBattleStart && isServer();
  if (game) {
    game->IsPlaying = true;
    game->IsBattleStart = IsBattleStart;
  }
  *timeTmp_ = world().time.timeSinceLevelLoad() - (atOnce ? CountdownToPlane : 0);
  *playedAtOnce_ = atOnce;
  if (!isServer()) return;
  SetSyncVar<&NetworkGameplayManager::IsBattleStart>(false);
  if (ZoneSchedule* level = world().FindObjectOfType<ZoneSchedule>()) {
    DeadAreas = level->DeadAreas;
    SetSyncVar<&NetworkGameplayManager::CentreArea>(level->Centre);
  }
}

void NetworkGameplayManager::OnBattleStartChanged(bool started) {
  SetSyncVar<&NetworkGameplayManager::IsBattleStart>(started);
  if (GameManager* game = Game(world())) game->IsBattleStart = started;
}

void NetworkGameplayManager::Update() {
  const double now = world().time.timeSinceLevelLoad();
  if (isServer()) {
    countTheLiving(now);
    beginBattleWhenDue(now);
    returnToMenuWhenDue(now);
  }
  if (!IsBattleStart) return;
  showZonePictures();
  if (isServer()) {
    if (!runSchedule(now)) return;
    damageOutsideRing(now);
  }
  placeZonePictures();
}

// ---- the living ----

void NetworkGameplayManager::countTheLiving(double now) {
  allPlayer_->clear();
  int alive = 0;
  CharacterSystem* last = nullptr;
  for (SceneObject* o : world().FindObjectsWithTag("Player")) {
    allPlayer_->emplace_back(o);
    CharacterSystem* c = o->GetComponent<CharacterSystem>();
    if (!c || !c->IsAlive) continue;
    ++alive;
    last = c;
  }
  SetSyncVar<&NetworkGameplayManager::PlayersAlive>(alive);
  if (!IsBattleStart) return;
  // A player who came after the start is one more to outlive.
  if (alive > PlayersAliveMax) SetSyncVar<&NetworkGameplayManager::PlayersAliveMax>(alive);
  // One who plays alone has nobody to outlast: that is no match to win.
  if (IsBattleEnded || alive >= 2 || PlayersAliveMax < 2) return;
  IsBattleEnded = true;
  *decidedAt_ = now;
  if (!last) {
    world().log().Info("Nobody is left standing");
    return;
  }
  world().log().Info("The last one standing: " + nameOf(last->object()));
  if (last->NetID != -1) {
    *winner_ = last->connectionToClient();
    PlayerWin(last->connectionToClient());
  }
}

std::string NetworkGameplayManager::nameOf(SceneObject& character) const {
  const CharacterSystem* c = character.GetComponent<CharacterSystem>();
  if (PlayersManager* list = playersManager.get(); list && c && c->NetID != -1) {
    const std::string name = list->GetPlayerData(c->NetID).Name;
    if (!name.empty()) return name;
  }
  return character.name;
}

// ---- the start of the battle ----

void NetworkGameplayManager::beginBattleWhenDue(double now) {
  if (IsBattleStart || !(now > *timeTmp_ + CountdownToPlane)) return;
  if (!*playedAtOnce_) SpawnPlane(false, Vec3{});
  *isEscape_ = false;
  *timeAreaTmp_ = now;
  SetSyncVar<&NetworkGameplayManager::IsBattleStart>(true);
  IsBattleEnded = false;
  *winner_ = nullptr;
  world().log().Info("The battle begins");
  getInThePlane();
}

void NetworkGameplayManager::getInThePlane() {
  SpawnAI();
  EquipItemAI();
  std::vector<SceneObject*> players = world().FindObjectsWithTag("Player");
  // Without a plane the players are counted all the same, so that a rank always reads against
  // the number who began.
  SetSyncVar<&NetworkGameplayManager::PlayersAliveMax>(static_cast<int>(players.size()));
  SceneObject* plane = airplane_->get();
  MatchPlanes& planes = world().service<MatchPlanes>();
  if (!plane || !planes.seat) return;
  for (SceneObject* p : players) planes.seat(*plane, *p);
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

void NetworkGameplayManager::SpawnAI() {
  GameManager* game = Game(world());
  EnemySpawner* spawner = BotSpawner(world());
  if (!isServer() || !game || !spawner || game->BotNumber <= 0) return;
  spawner->MaxObject = game->BotNumber;
  AIs.clear();
  for (SceneObject* bot : spawner->Spawn(game->BotNumber))
    if (auto* brain = bot ? bot->GetComponent<AICharacterShooterNav>() : nullptr) {
      brain->Fighting = false;
      AIs.emplace_back(brain);
    }
}

// The level's bots fight as soon as they are armed: the battle begins with them.
void NetworkGameplayManager::EquipItemAI() {
  if (!isServer() || alreadyEquip) return;
  for (const Ref<AICharacterShooterNav>& ref : AIs) {
    AICharacterShooterNav* brain = ref.get();
    if (!brain) continue;
    if (CharacterSystem* body = brain->character.get())
      if (CharacterInventory* inventory = body->inventory.get()) inventory->ApplyStarterItem();
    brain->Fighting = true;
  }
  alreadyEquip = true;
}

void NetworkGameplayManager::SpawnPlane(bool drop, Vec3 passingTo) {
  MatchPlanes& planes = world().service<MatchPlanes>();
  SceneObject* templ = AirplaneObject.get();
  if (!isServer() || !templ || !planes.spawn) return;
  SceneObject* plane = planes.spawn(*templ, drop, passingTo);
  if (!plane) return;
  if (!drop) *airplane_ = Ref<SceneObject>(plane);
  Show(Agaxar.get(), true);
  if (!PularBool) {
    Show(Pular.get(), true);
    PularBool = true;
  }
  world().log().Info("Spawn plane");
}

Vec3 NetworkGameplayManager::GetArea(Vec3 pos, float radius) {
  const Vec2 c = world().random.insideUnitCircle();
  return pos + Vec3{c.x * radius, 0, c.y * radius};
}

// ---- the zone ----

const norvo::DeadArea* NetworkGameplayManager::area() const {
  if (currentArea < 0 || currentArea >= static_cast<int>(DeadAreas.size())) return nullptr;
  return &DeadAreas[static_cast<size_t>(currentArea)];
}

Vec3 NetworkGameplayManager::safeScale() const {
  const float y = SafeArea ? SafeArea->transform().localScale().y : 1;
  return Vec3{Radius, y, Radius} * 2;
}

void NetworkGameplayManager::showZonePictures() {
  if (!safeArea && SafeArea) safeArea = Ref<SceneObject>(world().Instantiate(*SafeArea, Vec3{}, Quat::identity()));
  if (!lastDeadArea && DeadArea)
    lastDeadArea = Ref<SceneObject>(world().Instantiate(*DeadArea, Vec3{}, Quat::identity()));
  Show(safeArea.get(), currentArea > 0);
  Show(lastDeadArea.get(), currentArea > 0);
}

void NetworkGameplayManager::placeZonePictures() {
  SceneObject* safe = safeArea.get();
  SceneObject* ring = lastDeadArea.get();
  if (!safe || !ring) return;
  safe->transform().setPosition(CentreArea);
  safe->transform().setLocalScale(safeScale());
  ring->transform().setPosition(Lerp(positionTmp, CentreArea, LerpValue));
  ring->transform().setLocalScale(Lerp(scaleTmp, safeScale(), LerpValue));
}

bool NetworkGameplayManager::runSchedule(double now) {
  const norvo::DeadArea* stage = area();
  if (!stage) return true;
  currentAreaDamage = stage->Damage;
  SetSyncVar<&NetworkGameplayManager::Radius>(stage->Radius);
  // The last ring stays where it closed and goes on hurting whoever is outside it.
  if (*settled_) {
    SetSyncVar<&NetworkGameplayManager::LerpValue>(1.0f);
    return true;
  }
  float lerp = 0;
  bool stoppedEarly = false;
  if (now >= *timeAreaTmp_ + stage->Time) {
    if (!*isEscape_) {
      *timeEscapeTmp_ = now;
      *isEscape_ = true;
    }
    if (currentArea >= 1) lerp = ClosingProgress(now, *timeEscapeTmp_, stage->EscapeTime);
    if (now > *timeEscapeTmp_ + stage->EscapeTime) stoppedEarly = endStage(now, lerp);
  }
  SetSyncVar<&NetworkGameplayManager::LerpValue>(lerp);
  return !stoppedEarly;
}

bool NetworkGameplayManager::endStage(double now, float& lerp) {
  if (lastDeadArea) {
    SetSyncVar<&NetworkGameplayManager::positionTmp>(CentreArea);
    SetSyncVar<&NetworkGameplayManager::scaleTmp>(safeScale());
  }
  if (currentArea + 1 >= static_cast<int>(DeadAreas.size())) {
    *settled_ = true;
    lerp = 1;
    world().log().Info("The zone has closed for good at radius " + std::to_string(static_cast<int>(Radius)));
    return true;
  }
  *isEscape_ = false;
  *timeAreaTmp_ = now;
  const int next = currentArea + 1;
  const norvo::DeadArea& stage = DeadAreas[static_cast<size_t>(next)];
  SetSyncVar<&NetworkGameplayManager::CentreArea>(GetArea(CentreArea, Radius - stage.Radius));
  Command<&NetworkGameplayManager::CmdStartNewArea>(positionTmp, scaleTmp, next);
  world().log().Info("Zone stage " + std::to_string(next) + ": radius " + std::to_string(static_cast<int>(stage.Radius)) +
                     ", " + std::to_string(stage.Damage) + " a second outside");
  if (stage.AirDrop) SpawnPlane(true, CentreArea);
  return false;
}

void NetworkGameplayManager::CmdStartNewArea(Vec3 position, Vec3 scale, int index) {
  SetSyncVar<&NetworkGameplayManager::currentArea>(index);
  Rpc<&NetworkGameplayManager::RpcStartNewArea>(position, scale, index);
}

void NetworkGameplayManager::RpcStartNewArea(Vec3 position, Vec3 scale, int index) {
  scaleTmp = scale;
  positionTmp = position;
  currentArea = index;
  if (SceneObject* ring = lastDeadArea.get()) {
    ring->transform().setPosition(position);
    ring->transform().setLocalScale(scale);
  }
}

void NetworkGameplayManager::damageOutsideRing(double now) {
  if (now < *dmTimeTmp_ + 1.0) return;
  *dmTimeTmp_ = now;
  SceneObject* ring = lastDeadArea.get();
  if (!ring || !ring->activeInHierarchy() || currentAreaDamage == 0) return;
  const Vec3 centre = ring->transform().position();
  const float diameter = ring->transform().localScale().x;
  for (const Ref<SceneObject>& ref : *allPlayer_) {
    SceneObject* o = ref.get();
    CharacterSystem* c = o ? o->GetComponent<CharacterSystem>() : nullptr;
    if (c && OutsideRing(o->transform().position(), centre, diameter))
      c->ApplyDamage(currentAreaDamage, Vec3::up(), -10, 0);
  }
}

// ---- death, rank and win ----

// The rank is counted at the death itself from those still standing, the victim left out: the
// last recount may be a frame old, or may still hold the victim. A death heard after the match was
// decided is one the count already missed (its HP was gone a frame earlier) and still gets its
// rank; only the winner's own later fall, to the zone that goes on hurting, gets none.
void NetworkGameplayManager::PlayerKilled(NetworkConnection* target) {
  if (!isServer() || !target || (IsBattleEnded && target == *winner_)) return;
  int others = 0;
  for (SceneObject* o : world().FindObjectsWithTag("Player"))
    if (CharacterSystem* c = o->GetComponent<CharacterSystem>(); c && c->IsAlive && c->connectionToClient() != target)
      ++others;
  TargetRpc<&NetworkGameplayManager::TargetPlayerKilled>(target, others + 1);
}

void NetworkGameplayManager::UpdateScore(int killer, int victim, int score) {
  if (ScoreManager* scores = scoreManager.get()) scores->UpdateScore(killer, victim, score);
}

void NetworkGameplayManager::AddDead(int num, int id) {
  if (ScoreManager* scores = scoreManager.get()) scores->AddDead(num, id);
}

void NetworkGameplayManager::AddScore(int num, int id) {
  if (ScoreManager* scores = scoreManager.get()) scores->AddScore(num, id);
}

void NetworkGameplayManager::PlayerWin(NetworkConnection* target) {
  if (isServer() && target) TargetRpc<&NetworkGameplayManager::TargetPlayerWin>(target);
}

void NetworkGameplayManager::TargetPlayerKilled(NetworkConnection* /*target*/, int currentRank) {
  world().log().Info("*** You got kill at rank " + std::to_string(currentRank));
  EndgameRanked = currentRank;
  GameOver(false);
}

void NetworkGameplayManager::TargetPlayerWin(NetworkConnection* /*target*/) {
  world().log().Info("*** You are the last one standing");
  EndgameRanked = 1;
  GameOver(true);
}

void NetworkGameplayManager::GameOver(bool isWin) {
  if (SceneObject* ads = world().Find("AdEmpty")) {
    ads->SendMessage("ADShowNative");
    ads->SendMessage("EnableShowBanner");
  }
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->OpenPanelByName(isWin ? "Win" : "Lose");
}

void NetworkGameplayManager::returnToMenuWhenDue(double now) {
  if (!IsBattleEnded || *returned_ || ReturnToMenuDelay < 0 || now < *decidedAt_ + ReturnToMenuDelay) return;
  *returned_ = true;
  world().log().Info("The match is over: back to the menu");
  if (GameManager* game = Game(world())) game->QuitGame();
}

}  // namespace norvo
