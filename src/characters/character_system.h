#pragma once
// The networked character: a damageable thing with a body state, movement requests for its motor
// and the relays that carry its attacks from the acting client through the server to every
// machine. Each machine casts a relayed attack itself; HP changes only where the server casts.
// Its per-frame step recognises the local player's own copy, sends the moving copy's transform a
// few times a second on the unreliable channel, and lets every other copy follow it smoothly.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "characters/character_motor.h"
#include "characters/damage_manager.h"
#include "characters/hit_caster.h"
#include "characters/movement_check.h"
#include "platform/net/wire.h"
#include "platform/animation/animator.h"

namespace norvo {

class CharacterInventory;
class FPSItemTool;
struct PlayerSaveData;
class ItemData;
class NetworkConnection;

// What one body state (standing, crouching, lying, falling, …) allows.
struct BodyStatePreset {
  float MoveSpeed = 3;
  float MoveSpeedMax = 5;   // while sprinting
  float FPSCameraMinY = -90;  // look limits of the first-person camera in this state
  float FPSCameraMaxY = 90;
  float UpperChestOffset = -90;
};

class CharacterSystem : public DamageManager {
 public:
  std::string CharacterKey;  // synchronised: the saved character this one plays
  // Found on the object at creation.
  Ref<CharacterInventory> inventory;
  Ref<Animator> animator;
  Ref<HitCaster> rayActive;
  Ref<CharacterController> controller;
  Ref<CharacterMotor> Motor;
  bool Sprint = false;
  bool IsMine = false;  // this copy is the local player's own character; recomputed each frame
  std::vector<BodyStatePreset> MovementPreset{BodyStatePreset{}};
  float CurrentMoveSpeed = 0.9f;
  float CurrentMoveSpeedMax = 1.5f;
  float TurnSpeed = 5;  // no game logic reads it
  uint8_t MovementIndex = 0;  // synchronised: the current body state
  Vec3 MoveVelocity;          // smoothed horizontal velocity, for the move animation
  float PrimaryWeaponDistance = 1;  // attack reach the AI keeps to
  int PrimaryItemType = 0;          // no game logic reads it
  int AttackType = 0;
  // The character's own, bare-handed attack.
  uint8_t Damage = 2;
  float DamageLength = 1;
  uint8_t Penetrate = 1;
  Vec3 DamageOffset{0, 1, 0};
  std::vector<AudioClip> DamageSound;
  std::vector<AudioClip> SoundIdle;
  float spdMovAtkMult = 1;  // animal kinds stand still while they strike

  // Transform synchronisation.
  Vec3 positionSync;        // synchronised: the newest position received
  float rotationYSync = 0;  // synchronised: the newest yaw received, degrees
  float SendRate = 5;       // sends per second
  bool isSeeAround = false; // a player is near this computer-controlled character
  float currentSendingRate = 5;
  bool isServerControl = false;  // the server's copy moves by its motor though no player owns it
  Vec3 positionLastTrip;
  Vec3 positionLate;
  float timeTmpsending = 0;
  float timeLastTrip = 0;
  float latencyTime = 0;
  Vec3 positionInterpolate;
  Quat rotationInterpolate;
  Vec3 previousPosition;

  // Filled by the character kinds.
  virtual void PlayAttackAnimation(bool /*attacking*/, int /*attacktype*/) {}
  virtual void PlayMoveAnimation(float /*magnitude*/) {}

  void Awake() override;
  void Update() override;

  void SetupAwake();
  void UpdateFunction();
  void UpdatePosition();

  void Move(Vec3 directionVector);
  void MoveTo(Vec3 dir);
  void MoveToPosition(Vec3 position);
  float GetCurrentMoveSpeed();
  void Sit();
  void Sit(uint8_t state);

  void AttackAnimation(int attacktype);
  void AttackAnimation();
  void AttackTo(Vec3 direction, uint8_t attacktype);

  void DoDamage();
  void DoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage, float distance,
                uint8_t penetrate, int id, uint8_t team);
  void DoDamageByItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed);
  void DoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot, int id, uint8_t team);

  void PlayDamageSound();
  void PlayIdleSound();

  void CmdChangeState(uint8_t state);
  void RpcChangeState(uint8_t state);
  void CmdAttackAnimation(uint8_t attacktype);
  void RpcAttackAnimation(uint8_t attacktype);
  void CmdattackTo(Vec3 direction, uint8_t attacktype);
  void CmddoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int id, uint8_t team);
  void RpcdoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                   float distance, uint8_t penetrate, int id, uint8_t team);
  void CmddoDamagebyItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed);
  void RpcdoDamagebyItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed);
  void CmddoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot, int id,
                          uint8_t team);
  void RpcdoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot, int id,
                          uint8_t team);
  // Server: the held throwable's object, thrown from `position` with the impulse `force`, or the
  // held placeable's object placed at `position`. Honoured only for an item of that kind, near
  // this character, with a force no stronger than the item's own; the object is credited to this
  // character whatever the sender says.
  void CmdRequestThrowObject(Vec3 position, Quat rotation, std::string itemID, Vec3 force);
  // A placement is also refused for an item that shows in the hand but is not in the remote
  // owner's, and for a data text longer than kPlacedDataMax bytes; the placed object's identity
  // is the server's.
  void CmdRequestSpawnObject(Vec3 position, Quat rotation, std::string itemID, std::string itemData);
  static constexpr size_t kPlacedDataMax = 256;
  // The head pitch (degrees) rides with the transform, one message a send; the character's
  // CharacterAnimation takes it on arrival (CmdCameraUpdate on the server, RpcRotation on clients).
  // Both angles travel in two bytes each: the sends that fill most of the game's traffic.
  void CmdUpdateTransform(Vec3 position, NetAngle rotationY, NetAngle pitch);
  void RpcUpdateTransform(Vec3 newposition, NetAngle rotationY, NetAngle pitch);
  // A remote owner's position goes through the movement check (movement_check.h) first: refused,
  // it is not relayed and the owner is put back where the server holds the character.
  void TargetPutBack(NetworkConnection* target, Vec3 position);
  // What carries the body now; only Feet is checked. Vehicles, ladders and the plane set it on
  // the server while they carry the character.
  Mover mover = Mover::Feet;
  MovementCheck& movementCheck() { return *movementCheck_; }
  // Where the server holds this character: for a remote owner's the last position it accepted,
  // for its own its transform. Every reach the server checks is measured from here.
  Vec3 ServerPosition() const;
  // Where the server holds this character's eyes, which every shot and sweep starts near.
  Vec3 EyePoint() const;
  // How far a shot's or sweep's origin may lie from the eye point: a little, and what the
  // character may have run since the position the server holds was sent.
  float OriginReach() const;
  static constexpr float kOriginSlack = 1.5f;
  static constexpr float kOriginSeconds = 0.5f;
  // A remote owner's sweep looks at least this much toward its direction (60° each way).
  static constexpr float kSweepDotMin = 0.5f;

  // ---- Interaction (character_interaction.cpp). The use ray is cast on the owner's machine
  // ("PickupLocal") and again on the server ("Pickup"), the server's from no further than
  // kHeldReach from where it holds this character; one networked object is used by its id when
  // it lies within kUseReach of that place. The look ray stays on the owner's machine.
  void Interactive(Vec3 origin, Vec3 direction);
  void Interactive(SceneObject* target);
  void Checking(Vec3 origin, Vec3 direction);
  void CmdInteractive(Vec3 origin, Vec3 direction);
  void CmdDirectObjectInteractive(NetId objectid);

  // Server: a pick-up this character touched offers itself ("PickupItemCallback"); the owner's
  // inventory takes it or not.
  void PickupItemCallback(Ref<ItemData> item);
  void TargetReciveItem(NetworkConnection* target, std::string itemid, int numtag, int num);
  // The owner takes every stack of a backpack's item list text, beyond its inventory's limits.
  void TargetReciveItemBackpack(NetworkConnection* target, std::string itemdata);
  // Server: a bag this character opened hands over its item list text (once: the bag goes).
  // The server's account gets what the text names, then the owner is told.
  void PickupItemBackpackCallback(std::string itemdata);
  // Server: a box, trader or station this character opened links its inventory with this one's
  // for trading; the owner's machine makes the same links and opens it.
  void PickupStockCallback(Ref<CharacterInventory> stock);
  void TargetReciveStock(NetworkConnection* target, NetId objectid);

  // ---- The player's save (the record and its text: persistence/save_text.h). Saved to the host,
  // a record is always stored and read under the identity the server holds for this character
  // (UserID, CharacterKey, UserName), never one a text or key names, so a client reaches no
  // other player's record; a save from a character the server holds dead is dropped, so a death's
  // blank record stays. The server also sets the health a load brings (at most HPmax), once a
  // life: HP is the server's.
  void SaveCharacterData(bool saveToHost);
  void LoadCharacterData(bool saveToHost);
  // The owner has applied the record its load asked for (from its own store or the host's).
  bool saveApplied() const { return *saveApplied_; }
  // Server, at death: this character's record in the active scene becomes blank.
  void RemoveCharacterData();
  void CmdSaveCharacterData(std::string savedata);
  void CmdGetSaveData(std::string hasKey);
  void TargetGetData(NetworkConnection* target, std::string data);
  // The health of a record the owner loaded from its own store.
  void CmdLoadedHealth(uint8_t health);
  void OnKilled(int killer, int me, std::string killtype) override;
  void OnRespawn() override;

  // ---- Chat: the server relays a typed line to every machine with the sender's name before it
  // ("<color=yellow>" + name + " : </color>" + text), the text cut to kChatTextMax bytes, kept
  // on one line and without colour tags (the name too). Every machine logs the line it gets and
  // shows it in the match's chat log.
  void SendChat(const std::string& text) { Command<&CharacterSystem::CmdSendMessage>(text); }
  void CmdSendMessage(std::string text);
  void RpcGotMessage(std::string text);
  static constexpr size_t kChatTextMax = 200;

  // How far from this character a thrown object or a use ray may start, beyond a placeable's own
  // reach; and how far from it an object used by id may lie (the far end of a use ray).
  static constexpr float kHeldReach = 3;
  static constexpr float kUseReach = 6;

  // The most an attack of this character may do: its held weapon's numbers, else its bare attack's.
  // The server holds every relayed attack to it.
  ShotCast AttackLimit() const;
  // The shot the weapon registered for `itemid` fires, when this character can fire one.
  std::optional<ShotCast> WeaponShot(int itemid) const;
  // The reach of this character's sweeps: its bare attack's, or the held melee weapon's.
  float MeleeReach() const;

 private:
  void doDamage(const ShotCast& shot);
  void doOverlapDamage(const OverlapCast& sweep);
  void PlayOneOf(const std::vector<AudioClip>& clips);
  // The key suffix parts the server holds for this character are fit for a record.
  bool SaveIdentityFits() const;
  void ApplyLoadedHealth(uint8_t health, bool blank);
  void ApplyLoadedAccount(const PlayerSaveData& record);
  PerInstance<bool> healthLoaded_;  // this life's load has set HP
  PerInstance<bool> saveApplied_;
  bool IsFollower() const;
  PerInstance<MovementCheck> movementCheck_;
  // A remote owner's claim that an attack starts at `origin`, checked (with a log line when not).
  bool OriginFits(Vec3 origin, const char* what);
  // A remote owner's shot with the gun `itemid`: held as the server knows, paced at the gun's
  // rate, fed by the rounds the server counts.
  bool ShotPaid(int itemid);
  // A remote owner's throw or placement of `itemID` with the held `tool`: the account holds what
  // it spends, at the tool's rate; one unit is spent.
  bool UsePaid(const FPSItemTool& tool, const std::string& itemID);
  // The catalogue's in-hand template of `itemID` when it is of kind T and acts with an object.
  template <class T>
  T* HeldKind(const std::string& itemID) const;
  // Whether an object asked for at this place and turn may be made: a turn that is a rotation, a
  // place within `reach` of where the server holds this character.
  bool PlacementFits(Vec3 position, Quat rotation, float reach, const std::string& itemID);
  // The server's copy of a requested object, not yet spawned; none when refused.
  SceneObject* InstantiateRequested(SceneObject& original, Vec3 position, Quat rotation, float reach,
                              const std::string& itemID);
};

}  // namespace norvo
