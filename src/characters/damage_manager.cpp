#include "characters/damage_manager.h"

#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_RECORD(DamagePackage) {
  record.field("Position", &DamagePackage::Position)
      .field("Direction", &DamagePackage::Direction)
      .field("Normal", &DamagePackage::Normal)
      .field("Damage", &DamagePackage::Damage)
      .field("ID", &DamagePackage::ID)
      .field("Team", &DamagePackage::Team)
      .field("DamageType", &DamagePackage::DamageType);
}

NORVO_NETWORK_COMPONENT(DamageManager, NetworkBehaviour) {
  type.field("IsAlive", &DamageManager::IsAlive);
  type.syncVar("HP", &DamageManager::HP, &DamageManager::OnHPChanged);
  type.field("HPmax", &DamageManager::HPmax)
      .field("DeadReplacement", &DamageManager::DeadReplacement)
      .field("DeadReplaceLifeTime", &DamageManager::DeadReplaceLifeTime)
      .field("DestroyOnDead", &DamageManager::DestroyOnDead)
      .field("SoundPain", &DamageManager::SoundPain)
      .field("Audiosource", &DamageManager::Audiosource)
      .field("dieByLifeTime", &DamageManager::dieByLifeTime)
      .field("spectreThis", &DamageManager::spectreThis);
  type.syncVar("Team", &DamageManager::Team)
      .syncVar("NetID", &DamageManager::NetID)
      .syncVar("UserID", &DamageManager::UserID)
      .syncVar("UserName", &DamageManager::UserName)
      .syncVar("LastHitByID", &DamageManager::LastHitByID);
  type.command("CmdOnDead", &DamageManager::CmdOnDead)
      .rpc("RpcODead", &DamageManager::RpcODead)
      .command("CmdRespawn", &DamageManager::CmdRespawn)
      .rpc("RpcRespawn", &DamageManager::RpcRespawn);
  type.method("ApplyDamage", &DamageManager::ApplyDamage)
      .method("DirectDamage", &DamageManager::DirectDamage)
      .method("ReSpawn", static_cast<void (DamageManager::*)(uint8_t, int)>(&DamageManager::ReSpawn))
      .method("ReSpawn", static_cast<void (DamageManager::*)(int)>(&DamageManager::ReSpawn));
}

void DamageManager::Start() {
  if (!Audiosource) Audiosource = Ref<AudioSource>(GetComponent<AudioSource>());
}

void DamageManager::Update() { DamageUpdate(); }

void DamageManager::DamageUpdate() {
  if (HP > HPmax) NetworkHP(HPmax);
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
  if (isServer()) DoApplyDamage(damage, direction, attackerID, team);
  if (AudioSource* source = Audiosource.get(); source && !SoundPain.empty())
    source->PlayOneShot(SoundPain[static_cast<size_t>(world().random.Range(0, static_cast<int>(SoundPain.size())))], 1);
}

void DamageManager::DoApplyDamage(uint8_t damage, Vec3 direction, int attackerID, uint8_t team) {
  if (GameManager* game = world().local<Norvo>().gameManager.get(); game && !game->IsBattleStart) return;
  directionHit = direction;
  lastHP = HP;
  NetworkLastHitByID(attackerID);
  if (team != 0 && team == Team) return;
  if (HP == 0) return;
  if (damage >= HP) {
    NetworkHP(0);
  } else {
    NetworkHP(static_cast<uint8_t>(HP - damage));
    if (HP != 0) return;
  }
  Command<&DamageManager::CmdOnDead>(LastHitByID, NetID, std::string("Kill"));
}

void DamageManager::DirectDamage(DamagePackage pack) { ApplyDamage(pack.Damage, pack.Direction, pack.ID, pack.Team); }

void DamageManager::OnHPChanged(uint8_t hp) {
  if (hp == 0) SetEnable(false);
  else if (hp >= HPmax && !IsAlive) SetEnable(true);
  if (!IsAlive && lastHP != 0 && !alreadyDead) {
    SpawnDeadBody();
    alreadyDead = true;
  }
  lastHP = HP;
  NetworkHP(hp);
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

void DamageManager::LookAfterDead(SceneObject* /*obj*/) {
  // The spectator camera starts looking at the dead body here once it exists.
}

void DamageManager::CopyTransformsRecurse(Transform& src, Transform& dst) {
  dst.SetPositionAndRotation(src.position(), src.rotation());
  if (Rigidbody* body = dst.object().GetComponent<Rigidbody>()) body->AddForce(directionHit * 5, ForceMode::VelocityChange);
  for (Transform* child : std::vector<Transform*>(dst.children()))
    for (Transform* namesake : src.children())
      if (namesake->object().name == child->object().name) {
        CopyTransformsRecurse(*namesake, *child);
        break;
      }
}

void DamageManager::CmdOnDead(int killer, int me, std::string killtype) {
  Rpc<&DamageManager::RpcODead>(killer, me, std::move(killtype));
}

void DamageManager::RpcODead(int killer, int me, std::string killtype) {
  OnThisThingDead();
  OnKilled(killer, me, std::move(killtype));
  if (DestroyOnDead) world().Destroy(&object(), 5);
}

void DamageManager::ReSpawn(uint8_t team, int spawner) { Command<&DamageManager::CmdRespawn>(team, spawner); }

void DamageManager::ReSpawn(int spawner) { ReSpawn(Team, spawner); }

void DamageManager::CmdRespawn(uint8_t team, int spawner) {
  NetworkHP(HPmax);
  NetworkTeam(team);
  Rpc<&DamageManager::RpcRespawn>(team, spawner);
}

void DamageManager::RpcRespawn(uint8_t team, int spawner) {
  HP = HPmax;
  Team = team;
  if (isLocalPlayer()) {
    // The player manager moves the thing to FindASpawnPoint(spawner) here once it exists.
    (void)spawner;
    world().log().Info("RPC respawn");
  }
  OnRespawn();
  SendMessage("Respawn");
}

}  // namespace norvo
