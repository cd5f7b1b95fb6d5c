#include "vehicles/character_sky_driving.h"

#include <algorithm>

#include "characters/character_motor.h"
#include "characters/character_system.h"
#include "characters/orbit_camera.h"
#include "characters/player_view.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(CharacterSkyDriving, SkyDiving) {
  type.fields<&Self::Parachute, &Self::Pular, &Self::character, &Self::view, &Self::ViewDistance, &Self::ViewPitch,
              &Self::ParachuteFallSpeed, &Self::TimeReleaseParachute>()
      .nonNegative<&Self::ViewDistance, &Self::ParachuteFallSpeed, &Self::TimeReleaseParachute>();
  type.syncVars<&Self::Released>();
  type.commands<&Self::CmdJumpOutThePlane, &Self::CmdReleaseParachute, &Self::CmdLanded>()
      .rpcs<&Self::RpcJumpOutThePlane, &Self::RpcLanded>();
  type.methods<&Self::OnOutOfVehicle, &Self::ReleaseParachute>();
}

namespace {
// The body states of the character's presets that the jump uses.
constexpr uint8_t kStanding = 0;
constexpr uint8_t kFreeFall = 2;
}  // namespace

void CharacterSkyDriving::Awake() {
  GetComponentUnlessSet(character);
  GetComponentUnlessSet(view);
}

void CharacterSkyDriving::Start() {
  if (!Pular) Pular = Ref<SceneObject>(world().Find("Pular"));
  if (SceneObject* canopy = Parachute.get()) canopy->SetActive(Released);
}

CharacterMotor* CharacterSkyDriving::motor() const {
  const CharacterSystem* c = character.get();
  return c ? c->Motor.get() : nullptr;
}

bool CharacterSkyDriving::IsMine() const {
  const CharacterSystem* c = character.get();
  return c && c->IsMine;
}

bool CharacterSkyDriving::OnGround(const CharacterMotor& m) const {
  if (m.grounded || m.isEnabled || !isServer()) return m.grounded;
  // From the waist to a little under the feet, the reach of the motor's own probe.
  constexpr float kFrom = 0.9f, kReach = 1.2f;
  World::Scope scope(world());
  const Transform& root = transform().root();
  for (const RaycastHit& hit : Physics::RaycastAll(transform().position() + Vec3::up() * kFrom, Vec3::down(), kReach,
                                                   physics::kDefaultRaycastLayers, false))
    if (hit.transform && &hit.transform->root() != &root) return true;
  return false;
}

void CharacterSkyDriving::HideJumpButton() {
  if (!Pular) Pular = Ref<SceneObject>(world().Find("Pular"));
  if (SceneObject* button = Pular.get()) button->SetActive(false);
}

bool CharacterSkyDriving::ServerStepOnly(const char* step) const {
  if (step_.running()) return true;
  world().log().Warning(std::string("Refused ") + step + " of " + object().name + " from a client: the server takes it");
  return false;
}

void CharacterSkyDriving::Update() {
  CharacterMotor* m = motor();
  if (!character || !m) return;
  IsGrounded = OnGround(*m);
  if (SceneObject* canopy = Parachute.get(); canopy && canopy->activeSelf() != Released) canopy->SetActive(Released);
  // The canopy slows the fall where the character is driven. The server's copy of a remote
  // player's keeps the free fall's speed: its check of the owner's moves must not refuse the
  // fall it makes before the owner hears that the canopy opened.
  if (const bool slow = Released && hasAuthority(); slow != slowed_) {
    if (slow) freeFallSpeed_ = m->maxFallSpeed;
    m->maxFallSpeed = slow ? std::min(ParachuteFallSpeed, freeFallSpeed_) : freeFallSpeed_;
    slowed_ = slow;
  }
  if (Released && !releasedSeen_ && IsMine()) HideJumpButton();
  releasedSeen_ = Released;
  if (!Falling()) return;
  if (!isServer()) {
    if (PlayerView* v = view.get()) v->OrbitDistance = ViewDistance;
    return;
  }
  const float now = static_cast<float>(world().time.time);
  if (now > timeTmp + kLandingDelay && IsGrounded) {
    step_.Run([&] { Command<&CharacterSkyDriving::CmdLanded>(); });
    return;
  }
  if (!Released && now >= timeReleaseTmp + TimeReleaseParachute) ReleaseParachute();
}

void CharacterSkyDriving::OnOutOfVehicle(bool needparachute) {
  if (!needparachute || !isServer()) return;
  step_.Run([&] { Command<&CharacterSkyDriving::CmdJumpOutThePlane>(); });
}

void CharacterSkyDriving::ReleaseParachute() {
  if (Released || !Falling()) return;
  if (IsMine()) HideJumpButton();
  Command<&CharacterSkyDriving::CmdReleaseParachute>();
  // The owner's motor slows at once; the server's Released confirms it.
  if (!isServer()) Released = true;
}

void CharacterSkyDriving::CmdJumpOutThePlane() {
  CharacterSystem* c = character.get();
  if (!ServerStepOnly("CmdJumpOutThePlane") || !c) return;
  c->Sit(kFreeFall);
  Rpc<&CharacterSkyDriving::RpcJumpOutThePlane>();
  const float now = static_cast<float>(world().time.time);
  timeTmp = timeReleaseTmp = now;
  isJumpped = true;
  isGrounded = false;
}

void CharacterSkyDriving::RpcJumpOutThePlane() {
  isJumpped = true;
  isGrounded = false;
  timeReleaseTmp = static_cast<float>(world().time.time);
  PlayerView* v = view.get();
  if (!v) return;
  v->View = PlayerViewType::FreeView;
  v->OrbitDistance = ViewDistance;
  // From above and behind, so that a falling player sees the ground it is heading for.
  if (SceneObject* camera = v->freeCamera.get())
    if (auto* orbit = camera->GetComponent<OrbitCamera>()) {
      orbit->x = transform().eulerAngles().y;
      orbit->y = ViewPitch;
    }
}

void CharacterSkyDriving::CmdReleaseParachute() {
  CharacterSystem* c = character.get();
  if (!c) return;
  if (Released || !Falling()) {
    world().log().Warning("Refused to open the parachute of " + object().name + ": it is not falling");
    return;
  }
  SetSyncVar<&CharacterSkyDriving::Released>(true);
  c->Sit(kStanding);
}

void CharacterSkyDriving::CmdLanded() {
  CharacterSystem* c = character.get();
  if (!ServerStepOnly("CmdLanded") || !c) return;
  isGrounded = true;
  c->Sit(kStanding);
  Rpc<&CharacterSkyDriving::RpcLanded>();
}

void CharacterSkyDriving::RpcLanded() {
  isGrounded = true;
  if (isServer())
    SetSyncVar<&CharacterSkyDriving::Released>(false);
  else
    Released = false;
  if (PlayerView* v = view.get(); v && v->View == PlayerViewType::FreeView) v->View = PlayerViewType::FirstVeiw;
}

}  // namespace norvo
