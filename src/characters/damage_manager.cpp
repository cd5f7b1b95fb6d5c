#include "characters/damage_manager.h"

#include <algorithm>

#include "characters/recent_hits.h"
#include "characters/spectre_camera.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/player_manager.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_RECORD(DamagePackage) {
  record.fields<&Self::Position, &Self::Direction, &Self::Normal, &Self::Damage, &Self::ID, &Self::Team,
                &Self::DamageType>();
}

NORVO_NETWORK_COMPONENT(DamageManager, NetworkBehaviour) {
  // One list, so that a state update is coded by one compiled function each way.
  type.fields<&Self::IsAlive>();
  type.syncVars<Hooked<&Self::HP, &Self::OnHPChanged>, &Self::Team, &Self::NetID, &Self::UserID, &Self::UserName,
                &Self::LastHitByID>();
  type.fields<&Self::HPmax, &Self::DeadReplacement, &Self::DeadReplaceLifeTime, &Self::DestroyOnDead, &Self::SoundPain,
              &Self::Audiosource, &Self::dieByLifeTime, &Self::spectreThis>();
  type.commands<&Self::CmdOnDead, &Self::CmdRespawn>().rpcs<&Self::RpcODead, &Self::RpcRespawn>();
  type.methods<&Self::ApplyDamage, &Self::DirectDamage, static_cast<void (Self::*)(uint8_t, int)>(&Self::ReSpawn),
               static_cast<void (Self::*)(int)>(&Self::ReSpawn)>();
}

namespace {
struct CastingAttacker : WorldService {
  using WorldService::WorldService;
  Ref<DamageManager> attacker;
};
}  // namespace

AttackCast::AttackCast(DamageManager& attacker)
    : world_(attacker.world()), before_(world_.service<CastingAttacker>().attacker) {
  world_.service<CastingAttacker>().attacker = Ref<DamageManager>(&attacker);
}

AttackCast::~AttackCast() { world_.service<CastingAttacker>().attacker = before_; }

void DamageManager::Start() {
  GetComponentUnlessSet(Audiosource);
}

void DamageManager::Update() { DamageUpdate(); }

void DamageManager::DamageUpdate() {
  // Needed when HPmax drops below the current HP. The setter is called only then, not every frame.
  if (HP > HPmax) SetSyncVar<&DamageManager::HP>(HPmax);
}

void DamageManager::Heal(uint8_t num) {
  // The sum is taken as int, so 200 + 100 is 300 and is cut to HPmax; in uint8_t it would wrap to
  // 44.
  SetSyncVar<&DamageManager::HP>(static_cast<uint8_t>(std::min<int>(HP + num, HPmax)));
}

void DamageManager::OnStartClient() {
  // A copy that starts already dead shows no dead body: its death happened before it existed.
  lastHP = HP;
  if (HP == 0) SetEnable(false);
}

void DamageManager::OnApplicationQuit() { isQuitting = true; }

void DamageManager::OnNetworkDestroy() {
  if (isQuitting) return;
  OnDestroyed();
  // On the server, a player's thing leaves the match's player list here
  // (PlayersManager.RemovePlayer(NetID)) once the match manager exists.
}

void DamageManager::ApplyDamage(uint8_t damage, Vec3 direction, int attackerID, uint8_t team) {
  directionHit = direction;
  lastHitBy = world().service<CastingAttacker>().attacker;
  if (isServer()) DoApplyDamage(damage, direction, attackerID, team);
  if (AudioSource* source = Audiosource.get(); source && !SoundPain.empty())
    source->PlayOneShot(SoundPain[static_cast<size_t>(world().random.Range(0, static_cast<int>(SoundPain.size())))], 1);
}

void DamageManager::DoApplyDamage(uint8_t damage, Vec3 direction, int attackerID, uint8_t team) {
  if (GameManager* game = Norvo::Of(world()).gameManager.get(); game && !game->IsBattleStart) return;
  directionHit = direction;
  lastHP = HP;
  SetSyncVar<&DamageManager::LastHitByID>(attackerID);
  if (attackerID >= 0 && attackerID != NetID) world().service<RecentHits>().Note(netId(), attackerID, world().time.time);
  if (team != 0 && team == Team) return;
  if (HP == 0) return;
  if (damage >= HP) {
    SetSyncVar<&DamageManager::HP>(0);
  } else {
    SetSyncVar<&DamageManager::HP>(static_cast<uint8_t>(HP - damage));
    if (HP != 0) return;
  }
  Command<&DamageManager::CmdOnDead>(LastHitByID, NetID, std::string("Kill"));
}

void DamageManager::DirectDamage(DamagePackage pack) { ApplyDamage(pack.Damage, pack.Direction, pack.ID, pack.Team); }

void DamageManager::OnHPChanged(uint8_t hp) {
  // Partial HP does not revive: 40 of 100 arriving at a dead thing leaves it hidden; it takes hp
  // of at least HPmax to enable it again.
  if (hp == 0) SetEnable(false);
  else if (hp >= HPmax && !IsAlive) SetEnable(true);
  // Tested before lastHP is renewed below. A copy that started with HP 0 has lastHP 0 and shows no
  // body, and alreadyDead blocks a second body until OnRespawn clears it.
  if (!IsAlive && lastHP != 0 && !alreadyDead) {
    SpawnDeadBody();
    alreadyDead = true;
  }
  lastHP = HP;
  SetSyncVar<&DamageManager::HP>(hp);
}

void DamageManager::SetEnable(bool enable) {
  IsAlive = enable;
  for (Transform* child : std::vector<Transform*>(transform().children())) child->object().SetActive(enable);
  for (Renderer* r : object().GetComponentsInChildren<Renderer>()) r->SetEnabled(enable);
}

void DamageManager::SpawnDeadBody() {
  SceneObject* templ = DeadReplacement.get();
  if (isQuitting || !templ) return;
  SceneObject* body = world().Instantiate(*templ, transform().position(), Quat::identity());
  if (spectreThis) LookAfterDead(body);
  CopyTransformsRecurse(transform(), body->transform());
  float lifetime = DeadReplaceLifeTime;
  if (dieByLifeTime) {
    DeadReplaceLifeTime = 3;
    lifetime = 3;
  }
  world().Destroy(body, lifetime);
}

void DamageManager::LookAfterDead(SceneObject* obj) {
  if (auto* spectre = world().FindObjectOfType<SpectreCamera>(true)) spectre->LookingAtObject(obj);
}

namespace {
// The nearest descendant of `t` named `name`: a living figure may group its parts deeper (an
// upper body that bends) than its dead body does.
Transform* Namesake(Transform& t, const std::string& name) {
  for (Transform* child : t.children())
    if (child->object().name == name) return child;
  for (Transform* child : t.children())
    if (Transform* deeper = Namesake(*child, name)) return deeper;
  return nullptr;
}
}  // namespace

// The parent is posed before its children because moving it would carry them along. A child
// without a namesake is not posed itself, and its own children are not visited.
void DamageManager::CopyTransformsRecurse(Transform& src, Transform& dst) {
  dst.SetPositionAndRotation(src.position(), src.rotation());
  // VelocityChange ignores mass: a direction of length 1 adds a speed of 5 to a light or a heavy
  // body alike.
  if (Rigidbody* body = dst.object().GetComponent<Rigidbody>()) body->AddForce(directionHit * 5, ForceMode::VelocityChange);
  for (Transform* child : std::vector<Transform*>(dst.children()))
    if (Transform* namesake = Namesake(src, child->object().name)) CopyTransformsRecurse(*namesake, *child);
}

void DamageManager::CmdOnDead(int killer, int me, std::string killtype) {
  Rpc<&DamageManager::RpcODead>(killer, me, std::move(killtype));
}

void DamageManager::RpcODead(int killer, int me, std::string killtype) {
  OnThisThingDead();
  OnKilled(killer, me, std::move(killtype));
  // Nothing here cancels this, so a thing that is to respawn needs DestroyOnDead false.
  if (DestroyOnDead) world().Destroy(&object(), 5);
}

void DamageManager::ReSpawn(uint8_t team, int spawner) { Command<&DamageManager::CmdRespawn>(team, spawner); }

void DamageManager::ReSpawn(int spawner) { ReSpawn(Team, spawner); }

// Only the dead come back: a respawn asked for by a living thing would heal it.
void DamageManager::CmdRespawn(uint8_t team, int spawner) {
  if (IsAlive) return;
  SetSyncVar<&DamageManager::HP>(HPmax);
  SetSyncVar<&DamageManager::Team>(team);
  Rpc<&DamageManager::RpcRespawn>(team, spawner);
}

void DamageManager::RpcRespawn(uint8_t team, int spawner) {
  HP = HPmax;
  Team = team;
  if (isLocalPlayer()) {
    if (PlayerManager* players = Norvo::Of(world()).playerManager.get())
      transform().setPosition(players->FindASpawnPoint(spawner));
    world().log().Info("RPC respawn");
  }
  // An override must clear alreadyDead as the base does, or the next death shows no body.
  OnRespawn();
  SendMessage("Respawn");
}

}  // namespace norvo
