#pragma once
// Everything that has hit points: characters, treasure boxes and vehicles extend it. The server
// alone changes HP; every machine hears of a death through RpcODead, shows a dead body in the
// thing's place once per death, and brings it back when full HP arrives after a respawn.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/damage_package.h"
#include "platform/audio/audio_source.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class DamageManager : public NetworkBehaviour {
 public:
  bool IsAlive = true;             // false while dead; only SetEnable changes it
  uint8_t HP = 100;                // synchronised, hook OnHPChanged
  uint8_t HPmax = 100;
  Ref<SceneObject> DeadReplacement;  // template of the dead body
  float DeadReplaceLifeTime = 180;
  bool DestroyOnDead = true;       // the thing goes 5 s after its death
  std::vector<AudioClip> SoundPain;
  Ref<AudioSource> Audiosource;    // found on the object at start
  bool dieByLifeTime = false;      // the dead body lives 3 s
  bool spectreThis = false;        // the spectator camera follows the dead body
  uint8_t Team = 0;                // synchronised; 0 = no team
  int NetID = -1;                  // synchronised; the owning player's id, -1 = none
  std::string UserID;              // synchronised
  std::string UserName;            // synchronised
  int LastHitByID = -1;            // synchronised
  // This machine's copy of the character whose attack dealt the last hit; empty for the zone, a
  // blast or anything else no character cast. A computer character's hits carry no player id, so
  // this is how a machine tells which one it was.
  Ref<DamageManager> lastHitBy;
  Vec3 directionHit;
  uint8_t lastHP = 0;              // HP before the last change
  bool alreadyDead = false;        // the dead body of this death exists
  bool isQuitting = false;

  // Overridden by the kinds of thing; the base bodies are below.
  virtual void SetEnable(bool enable);
  virtual void OnKilled(int /*killer*/, int /*me*/, std::string /*killtype*/) {}
  virtual void OnThisThingDead() {}
  virtual void OnRespawn() { alreadyDead = false; }
  virtual void OnDestroyed() {}

  void Start() override;
  void Update() override;
  void OnStartClient() override;
  void OnNetworkDestroy() override;
  void OnApplicationQuit() override;

  // Callable on any machine; only the server's call changes HP.
  void ApplyDamage(uint8_t damage, Vec3 direction, int attackerID, uint8_t team);
  void DirectDamage(DamagePackage pack);
  // On the owning client: asks the server for a respawn.
  void ReSpawn(uint8_t team, int spawner);
  void ReSpawn(int spawner);
  // The HP clamp of the per-frame step, for kinds that replace the per-frame step.
  void DamageUpdate();
  // Server: HP up by num, never past HPmax, through the setter (its hook runs).
  void Heal(uint8_t num);

  void CmdOnDead(int killer, int me, std::string killtype);
  void RpcODead(int killer, int me, std::string killtype);
  void CmdRespawn(uint8_t team, int spawner);
  void RpcRespawn(uint8_t team, int spawner);
  void OnHPChanged(uint8_t hp);


  // dst takes src's world pose (and the hit's impulse), then each child of dst that of its nearest
  // namesake under src.
  void CopyTransformsRecurse(Transform& src, Transform& dst);
  void LookAfterDead(SceneObject* obj);
  void SpawnDeadBody();

 private:
  void DoApplyDamage(uint8_t damage, Vec3 direction, int attackerID, uint8_t team);
};

// While it lives, the hits handed out on this machine are `attacker`'s. Every machine casts the
// same relayed attack, so each copy of what is hit learns who hit it.
class AttackCast {
 public:
  explicit AttackCast(DamageManager& attacker);
  ~AttackCast();
  AttackCast(const AttackCast&) = delete;
  AttackCast& operator=(const AttackCast&) = delete;

 private:
  World& world_;
  Ref<DamageManager> before_;
};

}  // namespace norvo
