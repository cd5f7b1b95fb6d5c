#include "characters/character_system.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "core/norvo.h"
#include "core/unique_id.h"
#include "characters/character_animation.h"
#include "characters/damage_base.h"
#include "characters/vehicle_driving.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "items/fps_item_placing.h"
#include "items/fps_item_throw.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/replication/network_peer.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(BodyStatePreset) {
  record.fields<&Self::MoveSpeed, &Self::MoveSpeedMax, &Self::FPSCameraMinY, &Self::FPSCameraMaxY,
                &Self::UpperChestOffset>();
}

NORVO_COMPONENT(HitCaster, Component) {}
NORVO_NETWORK_COMPONENT(VehicleDriving, NetworkBehaviour) {}

NORVO_NETWORK_COMPONENT(CharacterSystem, DamageManager) {
  // One list, so that a state update is coded by one compiled function each way.
  type.syncVars<&Self::CharacterKey, &Self::MovementIndex, &Self::positionSync, &Self::rotationYSync>();
  type.fields<&Self::inventory, &Self::animator, &Self::rayActive, &Self::controller, &Self::Motor, &Self::Sprint,
              &Self::MovementPreset, &Self::CurrentMoveSpeed, &Self::CurrentMoveSpeedMax, &Self::TurnSpeed>();
  type.fields<&Self::PrimaryWeaponDistance, &Self::PrimaryItemType, &Self::AttackType, &Self::Damage,
              &Self::DamageLength, &Self::Penetrate, &Self::DamageOffset, &Self::DamageSound, &Self::SoundIdle,
              &Self::spdMovAtkMult>();
  type.fields<&Self::SendRate, &Self::isSeeAround, &Self::isServerControl>();
  type.commands<&Self::CmdChangeState, &Self::CmdAttackAnimation, &Self::CmdattackTo, &Self::CmddoDamage,
                &Self::CmddoDamagebyItemIndex, &Self::CmddoOverlapDamage, &Self::CmdRequestThrowObject,
                &Self::CmdRequestSpawnObject, &Self::CmdInteractive, &Self::CmdDirectObjectInteractive,
                &Self::CmdSaveCharacterData, &Self::CmdGetSaveData, &Self::CmdLoadedHealth, &Self::CmdSendMessage>()
      .rpcs<&Self::RpcChangeState, &Self::RpcAttackAnimation, &Self::RpcdoDamage, &Self::RpcdoDamagebyItemIndex,
            &Self::RpcdoOverlapDamage, &Self::RpcGotMessage>()
      .commands<&Self::CmdUpdateTransform>(kUnreliableChannel)
      .rpcs<&Self::RpcUpdateTransform>(kUnreliableChannel)
      .targetRpcs<&Self::TargetReciveItem, &Self::TargetReciveItemBackpack, &Self::TargetGetData,
                  &Self::TargetPutBack, &Self::TargetReciveStock>();
  type.methods<static_cast<void (Self::*)()>(&Self::Sit), static_cast<void (Self::*)(uint8_t)>(&Self::Sit),
               static_cast<void (Self::*)()>(&Self::AttackAnimation),
               static_cast<void (Self::*)(int)>(&Self::AttackAnimation), &Self::AttackTo,
               static_cast<void (Self::*)()>(&Self::DoDamage), &Self::MoveTo, &Self::MoveToPosition,
               &Self::PlayDamageSound, &Self::PlayIdleSound, &Self::PickupItemCallback,
               &Self::PickupItemBackpackCallback, &Self::PickupStockCallback,
               static_cast<void (Self::*)(Vec3, Vec3)>(&Self::Interactive), &Self::Checking,
               &Self::SaveCharacterData, &Self::LoadCharacterData, &Self::RemoveCharacterData>();
}

void CharacterSystem::Awake() { SetupAwake(); }

void CharacterSystem::Update() { UpdateFunction(); }

void CharacterSystem::SetupAwake() {
  GetComponentUnlessSet(Motor);
  GetComponentUnlessSet(controller);
  GetComponentUnlessSet(Audiosource);
  GetComponentUnlessSet(animator);
  GetComponentUnlessSet(rayActive);
  GetComponentUnlessSet(inventory);
  spdMovAtkMult = 1;
  // The follow state starts at the character's own place, so a follower that has received no
  // transform yet interpolates towards where it stands, not towards the origin. Seeding
  // previousPosition likewise keeps the first measured velocity from showing a jump.
  positionSync = transform().position();
  rotationYSync = transform().eulerAngles().y;
  positionLate = positionLastTrip = positionSync;
  previousPosition = positionSync;
}

// ---- Movement requests: they set the motor's input; the motor moves the body.

float CharacterSystem::GetCurrentMoveSpeed() {
  // An index past the list falls back to state 0. The second test still matters: with an empty
  // list even 0 is out of range, and the speeds keep the values they had.
  if (MovementIndex >= MovementPreset.size()) SetSyncVar<&CharacterSystem::MovementIndex>(0);
  if (MovementIndex < MovementPreset.size()) {
    CurrentMoveSpeed = MovementPreset[MovementIndex].MoveSpeed;
    CurrentMoveSpeedMax = MovementPreset[MovementIndex].MoveSpeedMax;
  }
  // Sprinting replaces the walking speed, so the default preset gives 3, or 5 with Sprint set.
  if (Sprint) CurrentMoveSpeed = CurrentMoveSpeedMax;
  return CurrentMoveSpeed;
}

void CharacterSystem::Move(Vec3 directionVector) {
  if (CharacterMotor* motor = Motor.get(); motor && motor->isActiveAndEnabled()) motor->inputMoveDirection = directionVector;
}

void CharacterSystem::MoveTo(Vec3 dir) { Move(dir * GetCurrentMoveSpeed() * spdMovAtkMult); }

void CharacterSystem::MoveToPosition(Vec3 position) {
  float speed = GetCurrentMoveSpeed();
  // The offset is cut to length 1 before its height is dropped, so length also serves as a brake.
  // A level target 10 away gives 1 and full speed, one 0.5 away gives half speed. Height counts in
  // the cut: 3 across and 4 up becomes 0.6 across, so 0.6 of the speed.
  Vec3 d = ClampMagnitude(position - transform().position(), 1);
  d.y = 0;
  float length = d.magnitude();
  Move(d.normalized() * speed * length * spdMovAtkMult);
  // A target straight above or below leaves a zero vector, which has no facing, so the rotation is
  // left alone. Otherwise each call closes deltaTime * length of the remaining turn: 2% at a 0.02
  // s frame and length 1.
  if (length > 0)
    transform().setRotation(Slerp(transform().rotation(), Quat::LookRotation(d), world().time.deltaTime * length));
}

// ---- Body state: changed only through the server, so every machine agrees.

void CharacterSystem::Sit() {
  // Asks for the next state without checking that it exists; RpcChangeState turns an index past
  // the end into 0. With three presets repeated calls go 0, 1, 2, 0.
  if (CharacterMotor* motor = Motor.get(); motor && motor->IsGrounded())
    Command<&CharacterSystem::CmdChangeState>(static_cast<uint8_t>(MovementIndex + 1));
}

void CharacterSystem::Sit(uint8_t state) { Command<&CharacterSystem::CmdChangeState>(state); }

void CharacterSystem::CmdChangeState(uint8_t state) { Rpc<&CharacterSystem::RpcChangeState>(state); }

void CharacterSystem::RpcChangeState(uint8_t state) {
  // The range is tested here against the receiver's own preset list, because the server relays the
  // number as it came.
  SetSyncVar<&CharacterSystem::MovementIndex>(state < MovementPreset.size() ? state : uint8_t{0});
}

// ---- Attack animation.

void CharacterSystem::AttackAnimation(int attacktype) { AttackType = attacktype; }

void CharacterSystem::AttackAnimation() {
  // One byte travels, so attack types need to stay within 0 to 255.
  Command<&CharacterSystem::CmdAttackAnimation>(static_cast<uint8_t>(AttackType));
}

void CharacterSystem::AttackTo(Vec3 direction, uint8_t attacktype) {
  Command<&CharacterSystem::CmdattackTo>(direction, attacktype);
}

void CharacterSystem::CmdAttackAnimation(uint8_t attacktype) {
  Rpc<&CharacterSystem::RpcAttackAnimation>(attacktype);
}

void CharacterSystem::RpcAttackAnimation(uint8_t attacktype) { PlayAttackAnimation(true, attacktype); }

// Plays on the server's copy with no Rpc from here, unlike CmdAttackAnimation; the direction is
// not used.
void CharacterSystem::CmdattackTo(Vec3 /*direction*/, uint8_t attacktype) { PlayAttackAnimation(true, attacktype); }

// ---- Attack relays: the acting client asks, the server repeats to all, every machine casts.

ShotCast CharacterSystem::AttackLimit() const {
  // Starts from the bare-handed attack and lets the held weapon raise each number separately, so a
  // weapon never lowers one. With bare damage 2 and penetration 1, a weapon of damage 30 and
  // penetration 0 gives 30 and 1. Spread is the exception: it is taken straight from the weapon.
  // No inventory, or a held item that is not a gun, leaves the bare numbers.
  ShotCast limit;
  limit.num = 1;
  limit.spread = 0;
  limit.damage = Damage;
  limit.distance = DamageLength;
  limit.penetrate = Penetrate;
  limit.id = NetID;
  limit.team = Team;
  const CharacterInventory* inv = inventory.get();
  if (std::optional<ShotCast> held = inv ? WeaponShot(inv->HeldItemIndex()) : std::nullopt) {
    limit.num = std::max(limit.num, held->num);
    limit.spread = held->spread;
    limit.damage = std::max(limit.damage, held->damage);
    limit.distance = std::max(limit.distance, held->distance);
    limit.penetrate = std::max(limit.penetrate, held->penetrate);
  }
  return limit;
}

std::optional<ShotCast> CharacterSystem::WeaponShot(int itemid) const {
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  if (!items || itemid < 0) return std::nullopt;
  // An index with no item and an item of another kind both end as a null cast, so callers get
  // nullopt in either case.
  const auto* gun = dynamic_cast<const FPSWeaponEquipment*>(items->GetFPSitem(itemid));
  if (!gun) return std::nullopt;
  ShotCast shot;
  // A BulletNum of 0 still counts as one shot. Origin, direction and seed are not set here;
  // RpcdoDamagebyItemIndex fills them in before casting.
  shot.num = std::max<uint8_t>(gun->BulletNum, 1);
  shot.spread = gun->Spread;
  shot.damage = gun->Damage;
  shot.distance = gun->Distance;
  shot.penetrate = gun->MaxPenetrate;
  shot.id = NetID;
  shot.team = Team;
  return shot;
}

void CharacterSystem::DoDamage() {
  // DamageOffset is added along the world axes and does not turn with the character; the default
  // starts the ray 1 above its position. The attack is a single ray without spread.
  DoDamage(transform().position() + DamageOffset, transform().forward(), 1, 0, 1, Damage, DamageLength, Penetrate,
           NetID, Team);
}

void CharacterSystem::DoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed, uint8_t damage,
                               float distance, uint8_t penetrate, int id, uint8_t team) {
  Command<&CharacterSystem::CmddoDamage>(origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

void CharacterSystem::DoDamageByItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed) {
  Command<&CharacterSystem::CmddoDamagebyItemIndex>(origin, direction, itemid, seed);
}

void CharacterSystem::DoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot, int id,
                                      uint8_t team) {
  // The acting machine tests the sweep itself and plays the hit sound without waiting for the
  // server. The sweep that goes through doOverlapDamage comes back later by the Rpc.
  if (HitCaster* caster = rayActive.get(); caster && caster->OverlapTest({origin, direction, damage, distance, dot, id, team}))
    PlayDamageSound();
  Command<&CharacterSystem::CmddoOverlapDamage>(origin, direction, damage, distance, dot, id, team);
}

float CharacterSystem::MeleeReach() const {
  float reach = DamageLength;
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  const CharacterInventory* inv = inventory.get();
  const auto* held = items && inv && inv->HeldItemIndex() >= 0
                         ? dynamic_cast<const FPSWeaponEquipment*>(items->GetFPSitem(inv->HeldItemIndex()))
                         : nullptr;
  if (held && held->CurtaDistancia) reach = std::max(reach, held->Distance);
  return reach;
}

Vec3 CharacterSystem::ServerPosition() const {
  if (OwnedByRemoteClient(*this))
    if (std::optional<Vec3> held = movementCheck_->held()) return *held;
  return transform().position();
}

Vec3 CharacterSystem::EyePoint() const {
  const CharacterMotor* motor = Motor.get();
  if (!motor || motor->MotorPreset.empty()) return ServerPosition() + DamageOffset;
  const size_t state = MovementIndex < motor->MotorPreset.size() ? MovementIndex : 0;
  return ServerPosition() + motor->MotorPreset[state].FPSCamOffset;
}

float CharacterSystem::OriginReach() const {
  return kOriginSlack + MovementCheck::TopSpeed(*this) * MovementCheck::kSpeedTolerance * kOriginSeconds;
}

bool CharacterSystem::OriginFits(Vec3 origin, const char* what) {
  if (!OwnedByRemoteClient(*this) || Distance(origin, EyePoint()) <= OriginReach()) return true;
  world().log().Warning(std::string("Refused ") + what + " of " + object().name + " from " +
                        std::to_string(Distance(origin, EyePoint())) + " m off its eyes");
  return false;
}

bool CharacterSystem::ShotPaid(int itemid) {
  if (!OwnedByRemoteClient(*this)) return true;
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  CharacterInventory* inv = inventory.get();
  const auto* gun = items ? dynamic_cast<const FPSWeaponEquipment*>(items->GetFPSitem(itemid)) : nullptr;
  // The bare hand is the character's own, whatever the account holds.
  const FPSItemEquipment* hand = inv ? inv->DefaultHand.get() : nullptr;
  const bool own = hand && hand->ItemIndex == itemid;
  if (!gun || !inv || (!own && inv->account().Count(itemid) < 1)) {
    world().log().Warning("Refused a shot of " + object().name + " with an item it was never given");
    return false;
  }
  ItemAccount& account = inv->account();
  const ItemData* ammo = gun->InfinityAmmo ? nullptr : gun->ItemUsed.get();
  if (!account.Paced(itemid, world().time.time, gun->FireRate) ||
      !account.SpendRound(itemid, ammo ? ammo->ItemIndex : -1)) {
    world().log().Warning("Refused a shot of " + object().name + " beyond its gun's rate or rounds");
    return false;
  }
  return true;
}

// The server speaks for the attacker: the shooter is this character, and an attack does no more
// than what it holds allows, whatever the sender wrote. (Vectors that are not finite never get
// this far: the network layer refuses them; a lone float it passes on.)
void CharacterSystem::CmddoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int /*id*/, uint8_t /*team*/) {
  if (!std::isfinite(distance) || !OriginFits(origin, "an attack")) return;
  const ShotCast limit = AttackLimit();
  Rpc<&CharacterSystem::RpcdoDamage>(origin, direction, std::min(num, limit.num), spread, seed,
                                     std::min(damage, limit.damage), std::clamp(distance, 0.0f, limit.distance),
                                     std::min(penetrate, limit.penetrate), limit.id, limit.team);
}

void CharacterSystem::RpcdoDamage(Vec3 origin, Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int id, uint8_t team) {
  // The braces fill ShotCast by position. Several neighbours share the type uint8_t, so a change
  // of order there would still compile and swap their values.
  doDamage({origin, direction, num, spread, seed, damage, distance, penetrate, id, team});
}

// Only a weapon this character holds as far as the server knows (or one it could not outdo). A
// seed of 0 casts without spread, so a gun that spreads never gets it.
void CharacterSystem::CmddoDamagebyItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed) {
  const std::optional<ShotCast> shot = WeaponShot(itemid);
  const ShotCast limit = AttackLimit();
  if (!shot || shot->num > limit.num || shot->damage > limit.damage || shot->distance > limit.distance ||
      shot->penetrate > limit.penetrate || !OriginFits(origin, "a shot") || !ShotPaid(itemid))
    return;
  if (shot->spread > 0 && seed == 0) seed = 1;
  Rpc<&CharacterSystem::RpcdoDamagebyItemIndex>(origin, direction, itemid, seed);
}

void CharacterSystem::RpcdoDamagebyItemIndex(Vec3 origin, Vec3 direction, int itemid, uint8_t seed) {
  std::optional<ShotCast> shot = WeaponShot(itemid);
  if (!shot) return;
  shot->origin = origin;
  shot->direction = direction;
  shot->seed = seed;
  doDamage(*shot);
}

// A sweep reaches as far as a melee strike; a remote owner's looks ahead, along a unit direction.
void CharacterSystem::CmddoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot,
                                         int /*id*/, uint8_t /*team*/) {
  if (!std::isfinite(distance) || !std::isfinite(dot) || !OriginFits(origin, "a sweep")) return;
  if (OwnedByRemoteClient(*this)) {
    if (direction.magnitude() == 0) return;
    direction = direction.normalized();
    dot = std::max(dot, kSweepDotMin);
  }
  const ShotCast limit = AttackLimit();
  Rpc<&CharacterSystem::RpcdoOverlapDamage>(origin, direction, std::min(damage, limit.damage),
                                            std::clamp(distance, 0.0f, MeleeReach()), dot, limit.id, limit.team);
}

void CharacterSystem::RpcdoOverlapDamage(Vec3 origin, Vec3 direction, uint8_t damage, float distance, float dot,
                                         int id, uint8_t team) {
  doOverlapDamage({origin, direction, damage, distance, dot, id, team});
}

// The shooter sees its own shot in first person; everyone else sees the held item's effect.
void CharacterSystem::doDamage(const ShotCast& shot) {
  const AttackCast cast(*this);
  if (HitCaster* caster = rayActive.get(); caster && caster->ShootRay(shot)) PlayDamageSound();
  if (CharacterInventory* inv = inventory.get(); inv && !IsMine)
    inv->EquipmentOnAction(shot.direction, shot.num, shot.spread, shot.seed);
}

void CharacterSystem::doOverlapDamage(const OverlapCast& sweep) {
  const AttackCast cast(*this);
  if (HitCaster* caster = rayActive.get(); caster && caster->Overlap(sweep)) PlayDamageSound();
  if (CharacterInventory* inv = inventory.get(); inv && !IsMine) inv->EquipmentOnAction(sweep.direction, 1, 0, 0);
}

// ---- Objects the held item asks the server for.

template <class T>
T* CharacterSystem::HeldKind(const std::string& itemID) const {
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  ItemData* item = items ? items->GetItemDataByID(itemID) : nullptr;
  T* kind = item ? dynamic_cast<T*>(item->ItemFPS.get()) : nullptr;
  // A non-null result comes with a non-null Item, which is why the callers dereference it without
  // a test of their own.
  return kind && kind->Item ? kind : nullptr;
}

bool CharacterSystem::UsePaid(const FPSItemTool& tool, const std::string& itemID) {
  if (!OwnedByRemoteClient(*this)) return true;
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  const ItemData* item = items ? items->GetItemDataByID(itemID) : nullptr;
  CharacterInventory* inv = inventory.get();
  if (!item || !inv) return false;
  ItemAccount& account = inv->account();
  const ItemData* spent = tool.InfinityAmmo ? nullptr : tool.ItemUsed.get();
  if (account.Count(spent ? spent->ItemIndex : item->ItemIndex) < 1 ||
      !account.Paced(item->ItemIndex, world().time.time, tool.FireRate)) {
    world().log().Warning("Refused an object of " + itemID.substr(0, 64) + " for " + object().name +
                          ", which holds none");
    return false;
  }
  if (spent) account.Spend(spent->ItemIndex, 1);
  return true;
}

bool CharacterSystem::PlacementFits(Vec3 position, Quat rotation, float reach, const std::string& itemID) {
  const bool finite = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                      std::isfinite(rotation.w) &&
                      Dot(rotation, rotation) > 0;
  if (finite && Distance(position, ServerPosition()) <= reach) return true;
  world().log().Warning("Refused an object of " + itemID.substr(0, 64) + " for " + object().name);
  return false;
}

SceneObject* CharacterSystem::InstantiateRequested(SceneObject& original, Vec3 position, Quat rotation, float reach,
                                                   const std::string& itemID) {
  if (!PlacementFits(position, rotation, reach, itemID)) return nullptr;
  return world().Instantiate(original, position, rotation.normalized());
}

void CharacterSystem::CmdRequestThrowObject(Vec3 position, Quat rotation, std::string itemID, Vec3 force) {
  FPSItemThrow* held = HeldKind<FPSItemThrow>(itemID);
  SceneObject* thrown = held ? InstantiateRequested(*held->Item.get(), position, rotation, kHeldReach, itemID) : nullptr;
  if (thrown && !UsePaid(*held, itemID)) {
    world().Destroy(thrown);
    return;
  }
  if (!thrown) return;
  if (auto* damage = thrown->GetComponent<DamageBase>()) {
    damage->OwnerID = NetID;
    damage->OwnerTeam = Team;
  }
  if (!world().service<NetworkPeer>().Spawn(thrown)) {
    world().Destroy(thrown);
    return;
  }
  if (auto* body = thrown->GetComponent<Rigidbody>())
    body->AddForce(ClampMagnitude(force, std::max(held->Force1, held->Force2)), ForceMode::Impulse);
}

// The placed object's identity is the server's: a new unique identifier, the item the
// character holds in hand, and the data text, refused beyond kPlacedDataMax bytes.
void CharacterSystem::CmdRequestSpawnObject(Vec3 position, Quat rotation, std::string itemID, std::string itemData) {
  FPSItemPlacing* held = HeldKind<FPSItemPlacing>(itemID);
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  CharacterInventory* inv = inventory.get();
  if (!held || !items) return;
  const std::string refused = "Refused an object of " + itemID.substr(0, 64) + " for " + object().name;
  if (itemData.size() > kPlacedDataMax) {
    world().log().Warning(refused + ": " + std::to_string(itemData.size()) + " bytes of data");
    return;
  }
  // The server sees a remote owner's hand through what it shows there; a tool with nothing to
  // show is held as far as the server can tell while it is carried (UsePaid).
  const ItemData* entry = items->GetItemDataByID(itemID);
  if (OwnedByRemoteClient(*this) && entry->ItemEquip && (!inv || inv->HeldItemIndex() != entry->ItemIndex)) {
    world().log().Warning(refused + ", which does not hold it in hand");
    return;
  }
  if (!PlacementFits(position, rotation, held->Ranged + kHeldReach, itemID) || !UsePaid(*held, itemID)) return;
  items->SpawnPlaced(itemID, NewUniqueID(world()), itemData, position, rotation.normalized());
}

// ---- Sounds.

void CharacterSystem::PlayOneOf(const std::vector<AudioClip>& clips) {
  AudioSource* source = Audiosource.get();
  if (!source || clips.empty()) return;
  // The list size is passed as an upper bound that must be excluded: three clips need an index
  // from 0 to 2. The empty list has already returned.
  source->PlayOneShot(clips[static_cast<size_t>(world().random.Range(0, static_cast<int>(clips.size())))], 1);
}

void CharacterSystem::PlayDamageSound() { PlayOneOf(DamageSound); }

void CharacterSystem::PlayIdleSound() { PlayOneOf(SoundIdle); }

// ---- The per-frame step: only one copy moves by its motor; the others follow what it sends.

void CharacterSystem::UpdateFunction() {
  // Starts again from SendRate each frame, so the reduced rate below ends as soon as isSeeAround
  // is set.
  currentSendingRate = SendRate;
  GameManager* game = Norvo::Of(world()).gameManager.get();
  // Testing NetID against -1 keeps a character without a player from matching a PlayerNetID that
  // is itself -1.
  IsMine = game && NetID != -1 && game->PlayerNetID == NetID;
  if (!isSeeAround && NetID == -1) currentSendingRate = 1;
  UpdatePosition();
  DamageUpdate();
}

// A character with a player follows on each machine but its owner's, the server included. One
// without a player (NetID -1) follows everywhere except on the server.
bool CharacterSystem::IsFollower() const { return (!IsMine && NetID != -1) || (!isServer() && NetID == -1); }

void CharacterSystem::UpdatePosition() {
  CharacterMotor* motor = Motor.get();
  if (motor) {
    motor->MovementIndex = MovementIndex;
    motor->isEnabled = IsMine || isServerControl;
  }
  Transform& t = transform();
  const float now = static_cast<float>(world().time.time);
  if (currentSendingRate > 0 && now > timeTmpsending + 1 / currentSendingRate) {
    if (IsAlive) {
      const CharacterAnimation* animation = GetComponent<CharacterAnimation>();
      const float pitch = animation ? animation->SentPitch() : 0.0f;
      if (IsMine)
        Command<&CharacterSystem::CmdUpdateTransform>(t.position(), t.eulerAngles().y, pitch);
      else if (isServer() && NetID == -1)
        Rpc<&CharacterSystem::RpcUpdateTransform>(t.position(), t.eulerAngles().y, pitch);
    }
    timeTmpsending = now;
  }

  if (IsFollower()) {
    const float span = latencyTime > 0 ? mathf::Clamp01((now - timeLastTrip) / latencyTime) : 1.0f;
    if (!t.parent()) {
      positionInterpolate = Lerp(positionLate, positionSync, span);
      t.setPosition(Lerp(t.position(), positionInterpolate, 0.6f));
    }
    Vec3 euler = t.eulerAngles();
    rotationInterpolate = Lerp(t.rotation(), Quat::Euler(euler.x, rotationYSync, euler.z), span);
    t.setRotation(rotationInterpolate);
  }

  const float dt = world().time.deltaTime;
  if (dt > 0) MoveVelocity = Lerp(MoveVelocity, (t.position() - previousPosition) / dt, dt * 30);
  previousPosition = t.position();
  MoveVelocity.y = 0;

  if (t.parent()) {
    MoveVelocity = Vec3::zero();
    PlayMoveAnimation(0);
  } else if (!motor || motor->IsGrounded()) {
    PlayMoveAnimation(MoveVelocity.magnitude());
  }
}

// A moving copy's transform reaches the server, which repeats it to everyone. A yaw that is not a
// number, or a transform from a character the server holds dead, goes no further; the pitch goes
// as the character's animation last took it (a pitch that is not a number is not taken).
void CharacterSystem::CmdUpdateTransform(Vec3 position, NetAngle rotationY, NetAngle pitch) {
  if (!IsAlive || !std::isfinite(rotationY.degrees)) return;
  if (OwnedByRemoteClient(*this)) {
    const double now = world().time.time;
    const MovementCheck::Verdict verdict = movementCheck_->Check(*this, position, now);
    if (!verdict.accepted) {
      if (movementCheck_->LogDue(now))
        world().log().Warning("Put " + object().name + " back: it moved faster than it can");
      if (movementCheck_->PutBackDue(now))
        TargetRpc<&CharacterSystem::TargetPutBack>(connectionToClient(), verdict.position);
      return;
    }
  }
  CharacterAnimation* animation = GetComponent<CharacterAnimation>();
  if (animation) animation->CmdCameraUpdate(pitch);
  Rpc<&CharacterSystem::RpcUpdateTransform>(position, rotationY, animation ? animation->RelayedPitch() : 0.0f);
}

// The owner stands where the server holds it, and goes on from there.
void CharacterSystem::TargetPutBack(NetworkConnection* /*target*/, Vec3 position) {
  world().log().Warning("The server put " + object().name + " back");
  transform().setPosition(position);
  if (CharacterMotor* motor = Motor.get()) motor->movement.velocity = Vec3::zero();
}

void CharacterSystem::RpcUpdateTransform(Vec3 newposition, NetAngle rotationY, NetAngle pitch) {
  if (CharacterAnimation* animation = GetComponent<CharacterAnimation>()) animation->RpcRotation(pitch);
  const float now = static_cast<float>(world().time.time);
  positionLate = positionLastTrip;
  // Stored without marking them changed: a joining client reads them with the whole state, and
  // marked they would travel a second time, on the reliable channel.
  positionSync = newposition;
  rotationYSync = rotationY;
  latencyTime = now - timeLastTrip;
  timeLastTrip = now;
  positionLastTrip = newposition;
  positionInterpolate = transform().position();
  rotationInterpolate = transform().rotation();
}

}  // namespace norvo
