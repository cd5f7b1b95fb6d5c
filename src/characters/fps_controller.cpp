#include "characters/fps_controller.h"

#include <algorithm>

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/look_angles.h"
#include "characters/mouse_lock.h"
#include "characters/orbit_camera.h"
#include "characters/sky_diving.h"
#include "characters/vehicle_driving.h"
#include "items/character_inventory.h"
#include "items/fps_item_equipment.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(SkyDiving, NetworkBehaviour) {}

NORVO_COMPONENT(FPSController, Component) {
  type.fields<&Self::character, &Self::motor, &Self::PlayerView, &Self::sensitivityXMult, &Self::sensitivityYMult,
              &Self::sensitivityX, &Self::sensitivityY, &Self::DampingSpeed, &Self::minimumX, &Self::maximumX,
              &Self::minimumY, &Self::maximumY, &Self::fovTemp, &Self::climbDirection, &Self::Driver,
              &Self::SkyDrive>()
      .methods<&Self::MoveCommand, &Self::Move, &Self::Jump, &Self::Sprint, &Self::Aim, &Self::Sit, &Self::Trigger1,
               &Self::Trigger2, &Self::Reload, &Self::Interactive, &Self::Checking, &Self::SwithView,
               &Self::SwithSideView, &Self::Climb, static_cast<void (Self::*)(float)>(&Self::Zoom),
               static_cast<void (Self::*)(float, Vec3)>(&Self::Zoom), &Self::Kick, &Self::Stun, &Self::Boost,
               &Self::HideGun, &Self::FixedRotation, &Self::OutVehicle, &Self::Drive>();
}

// Each frame recoil loses this share of what is left.
constexpr float kKickRecovery = 1.0f / 20;

void FPSController::Start() {
  GetComponentUnlessSet(character);
  GetComponentUnlessSet(motor);
  GetComponentUnlessSet(PlayerView);
  GetComponentUnlessSet(Driver);
  GetComponentUnlessSet(SkyDrive);
  originalRotation = transform().localRotation();
  if (Camera* camera = MainCamera()) fovTemp = camera->fieldOfView;
  fovTarget = fovTemp;
}

// Null if a link of the chain is missing; the trigger and reload calls then do nothing to an item.
FPSItemEquipment* FPSController::FPSItem() const {
  CharacterSystem* c = character.get();
  CharacterInventory* inventory = c ? c->inventory.get() : nullptr;
  return inventory ? inventory->FPSEquipment.get() : nullptr;
}

void FPSController::Trigger1(bool fire) {
  if (FPSItemEquipment* item = FPSItem()) fire ? item->Trigger() : item->OnTriggerRelease();
}

void FPSController::Trigger2(bool fire) {
  if (FPSItemEquipment* item = FPSItem()) fire ? item->Trigger2() : item->OnTrigger2Release();
}

void FPSController::Reload() {
  world().log().Info("Reload");
  if (FPSItemEquipment* item = FPSItem()) item->Reload();
}

const Transform* FPSController::RayPointer() const {
  const FPSCamera* head = Head();
  return head ? head->RayPointer.get() : nullptr;
}

void FPSController::Interactive() {
  const Transform* ray = RayPointer();
  if (CharacterSystem* c = character.get(); c && ray) c->Interactive(ray->position(), ray->forward());
}

void FPSController::Checking() {
  const Transform* ray = RayPointer();
  if (CharacterSystem* c = character.get(); c && ray) c->Checking(ray->position(), ray->forward());
}

FPSCamera* FPSController::Head() const {
  norvo::PlayerView* view = PlayerView.get();
  return view ? view->FPSCamera.get() : nullptr;
}

Camera* FPSController::MainCamera() const {
  FPSCamera* head = Head();
  return head ? head->MainCamera.get() : nullptr;
}

void FPSController::MoveCommand(Vec3 direction, bool jump) {
  if (VehicleDriving* d = Driver.get(); d && d->InDriverSeat()) {
    Drive({direction.x, direction.z}, jump);
    return;
  }
  Move(direction);
  Jump(jump);
}

void FPSController::Drive(Vec2 axis, bool jump) {
  if (VehicleDriving* d = Driver.get()) d->Drive(axis, jump);
}

// One control for both: in the airplane it jumps, falling it opens the parachute.
void FPSController::OutVehicle() {
  if (SkyDiving* sky = SkyDrive.get()) sky->ReleaseParachute();
  if (VehicleDriving* d = Driver.get()) d->OutVehicle();
}

void FPSController::Move(Vec3 direction) {
  CharacterSystem* c = character.get();
  if (!c) return;
  inputDirection = direction;
  // Squared, so a half push of a stick walks at a quarter of the speed.
  if (direction != Vec3::zero()) {
    // The cap keeps a diagonal (1, 1), of length 1.41, from being faster than a full straight
    // push.
    const float push = std::min(1.0f, direction.magnitude());
    direction = direction.normalized() * push * push;
    TurnToFreeCamera();
  }
  FPSCamera* head = Head();
  // Only the yaw is used, so looking up or down does not tilt the walk. A turn made by
  // TurnToFreeCamera shows here once UpdateLook has applied it.
  const float yaw = (head ? head->transform() : c->transform()).eulerAngles().y;
  c->MoveTo(Quat::Euler(0, yaw, 0) * direction);
}

// In the free view the character walks where the orbit camera looks.
void FPSController::TurnToFreeCamera() {
  // DeltaAngle gives the short way round: a start yaw of 350 and an orbit yaw of 10 make 20.
  // Target and smoothed angle are both set, so the body does not ease toward the new heading.
  norvo::PlayerView* view = PlayerView.get();
  SceneObject* free = view && view->View == PlayerViewType::FreeView ? view->freeCamera.get() : nullptr;
  if (!free) return;
  // The body's yaw counts from its start rotation.
  rotationX = rotationXtemp = mathf::DeltaAngle(originalRotation.eulerAngles().y, free->transform().eulerAngles().y);
}

void FPSController::Jump(bool jump) {
  if (CharacterMotor* m = motor.get()) m->inputJump = jump;
}

void FPSController::Sprint(bool sprint) {
  if (CharacterSystem* c = character.get()) c->Sprint = sprint;
}

void FPSController::Sit() {
  if (CharacterSystem* c = character.get()) c->Sit();
}

void FPSController::Aim(Vec2 direction) {
  norvo::PlayerView* view = PlayerView.get();
  const PlayerViewType v = view ? view->View : PlayerViewType::FirstVeiw;
  if (v == PlayerViewType::FirstVeiw || v == PlayerViewType::ThirdView) {
    // Kept until the next call, and UpdateLook adds it every frame, so a caller must send zero to
    // stop the turn.
    mouseDirection = direction;
    return;
  }
  // The free view's look turns the orbit camera; the body must not keep turning by the last look.
  mouseDirection = Vec2{};
  // The view is not null here: a missing one counted as first person and returned above.
  SceneObject* free = view->freeCamera.get();
  OrbitCamera* orbit = free && free->activeInHierarchy() ? free->GetComponent<OrbitCamera>() : nullptr;
  if (!orbit || !orbit->enabled()) return;
  orbit->Aim(direction);
  if (CharacterSystem* c = character.get()) orbit->Target = Ref<SceneObject>(&c->object());
}

void FPSController::SwithView() {
  if (norvo::PlayerView* view = PlayerView.get()) view->SwithView();
}

void FPSController::SwithSideView() {
  if (FPSCamera* head = Head()) head->ThirdViewInvert = -head->ThirdViewInvert;
}

void FPSController::Climb(float speed) {
  if (CharacterMotor* m = motor.get()) m->Climb(speed);
}

// Each call flips zooming, whatever the value. The value matters only when zooming starts; when it
// ends, UpdateZoom goes back to fovTemp.
void FPSController::Zoom(float zoom) {
  fovTarget = zoom;
  zooming = !zooming;
}

void FPSController::Zoom(float zoom, Vec3 offset) {
  fovTarget = zoom;
  aimPosition = offset;
  zooming = !zooming;
  if (!zooming) aimPosition = Vec3::zero();
}

// Replaces what is left of an earlier kick instead of adding to it.
void FPSController::Kick(Vec2 power) { kickPower = power; }

void FPSController::Stun(float val) { kickPower.y = val; }

void FPSController::Boost(float mult) {
  // Fades toward 1 in Update: 3 with a frame of 0.02 s becomes 3 - 2 * 0.02 = 2.96.
  if (CharacterMotor* m = motor.get()) m->boostMults = mult;
}

void FPSController::HideGun(bool visible) {
  if (Camera* camera = MainCamera()) camera->SetEnabled(visible);
}

void FPSController::FixedRotation() {
  mouseDirection = Vec2{};
  // The targets are cleared with the smoothed angles, or the view would ease back to the old ones.
  rotationX = rotationY = rotationXtemp = rotationYtemp = 0;
}

void FPSController::Update() {
  MouseLock& lock = MouseLock::Of(world());
  if (!lock.MouseLocked() && !lock.IsMobileControl) return;
  CharacterSystem* c = character.get();
  // UpdateLook dereferences the character without a test of its own and relies on this one.
  if (!c || !c->IsMine) return;
  UpdateZoom();
  if (CharacterMotor* m = motor.get()) m->boostMults += (1 - m->boostMults) * world().time.deltaTime;
  UpdateLook();
}

void FPSController::UpdateZoom() {
  if (!zooming) {
    fovTarget = fovTemp;
    sensitivityXMult = sensitivityYMult = 1;
  } else {
    // Slows the look in step with the zoom: a target of 20 over a resting 60 gives a third of the
    // speed.
    sensitivityXMult = sensitivityYMult = fovTarget / fovTemp;
  }
  // Closes half the gap per frame: from 60 to 20 it goes 40, 30, 25.
  if (Camera* camera = MainCamera()) camera->fieldOfView += (fovTarget - camera->fieldOfView) / 2;
  if (FPSCamera* head = Head()) {
    head->aimOffset = aimPosition;
    head->zooming = zooming;
  }
}

void FPSController::UpdateLook() {
  rotationXtemp += mouseDirection.x * sensitivityX * sensitivityXMult;
  rotationYtemp += mouseDirection.y * sensitivityY * sensitivityYMult;
  // Recoil stays out of the stored angles, so it fades without shifting the aim: 10 becomes 9.5,
  // then about 9.03.
  kickPower = kickPower - kickPower * kKickRecovery;

  const float follow = DampingSpeed * world().time.deltaTime;
  rotationX = mathf::Lerp(rotationX, rotationXtemp, follow);
  rotationY = mathf::Lerp(rotationY, rotationYtemp, follow);
  // Both are reset together; with rotationXtemp left as it was, the next Lerp would turn the view
  // back toward it.
  if (FullTurn(rotationX)) rotationX = rotationXtemp = 0;

  const CharacterSystem& c = *character.get();
  if (c.MovementIndex < c.MovementPreset.size()) {
    minimumY = c.MovementPreset[c.MovementIndex].FPSCameraMinY;
    maximumY = c.MovementPreset[c.MovementIndex].FPSCameraMaxY;
  }
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The target is clamped too, so pushing past a limit stores nothing up: at a limit of 60, a
  // target of 100 would need 40 degrees back before the view moved.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);

  // The kick is added after the clamps, so recoil may push past the limits.
  const Quat yaw = Quat::AngleAxis(rotationX + kickPower.x, Vec3::up());
  const Quat pitch = Quat::AngleAxis(rotationY + kickPower.y, Vec3::left());
  if (FPSCamera* head = Head()) {
    // The head tilts under the body, which already carries the start rotation.
    head->transform().setLocalRotation(pitch);
    transform().setLocalRotation(originalRotation * yaw);
  } else {
    // Without a head the body takes the pitch too, after the yaw, so it tilts about its own turned
    // axis.
    transform().setLocalRotation(originalRotation * yaw * pitch);
  }
}

}  // namespace norvo
