#pragma once
// Turns the player's move and look input into the character's movement and a head rotation. Move
// input is shaped (half a push moves at a quarter of the speed) and taken relative to where the
// head faces; look input turns the body (yaw) and tilts the head (pitch, within the body state's
// limits), smoothed, scaled down while zoomed in, and kicked by recoil. The keyboard and mouse
// reader and the on-screen controls both call these operations; the look step runs only while the
// pointer is taken (or on a touch device) and only on the local player's own character.
#include "characters/character_motor.h"
#include "characters/player_view.h"
#include "platform/math/vector.h"

namespace norvo {

class Camera;
class CharacterSystem;
class FPSItemEquipment;
class SkyDiving;
class VehicleDriving;

class FPSController : public Component {
 public:
  Ref<CharacterSystem> character;  // found at start when not set
  Ref<CharacterMotor> motor;       // found at start when not set
  Vec3 inputDirection;             // last move input, as given
  Vec2 mouseDirection;             // last look input
  Ref<norvo::PlayerView> PlayerView;  // found at start when not set
  float sensitivityXMult = 1;      // look scaling while zoomed in
  float sensitivityYMult = 1;
  float sensitivityX = 15;
  float sensitivityY = 15;
  float DampingSpeed = 300;        // look smoothing rate
  float minimumX = -360;           // yaw limits, degrees
  float maximumX = 360;
  float minimumY = -60;            // pitch limits, degrees; the body state's replace them each frame
  float maximumY = 60;
  float rotationX = 0;             // smoothed yaw and pitch
  float rotationY = 0;
  float rotationXtemp = 0;         // the yaw and pitch aimed at
  float rotationYtemp = 0;
  Quat originalRotation;           // the body's local rotation at start
  Vec2 kickPower;                  // recoil added to yaw (x) and pitch (y); dies away
  float fovTemp = 40;              // normal field of view: the main camera's, taken at start
  float fovTarget = 40;            // field of view aimed at
  Vec3 aimPosition;                // item offset while aiming
  bool zooming = false;
  float climbDirection = 0;        // no game logic reads it
  Ref<VehicleDriving> Driver;      // found at start when not set
  Ref<SkyDiving> SkyDrive;         // found at start when not set

  void Start() override;
  void Update() override;

  // From a driver's seat the move input drives the vehicle (steering x, throttle z) and jump
  // brakes; on foot it walks.
  void MoveCommand(Vec3 direction, bool jump);
  void Move(Vec3 directionVector);
  void Jump(bool jump);
  void Sprint(bool sprint);
  void Aim(Vec2 direction);
  void Sit();
  // The held item's triggers (pressed or released) and its reload.
  void Trigger1(bool fire);
  void Trigger2(bool fire);
  void Reload();
  // The character's use and look rays, from the head's ray pointer along where it faces.
  void Interactive();
  void Checking();
  // The in-hand equipment, or none.
  FPSItemEquipment* FPSItem() const;
  // The first-person head of the character's view, or none.
  FPSCamera* Head() const;
  void SwithView();
  void SwithSideView();
  // The leave control: out of the vehicle the character sits in.
  void OutVehicle();
  void Drive(Vec2 axis, bool jump);
  // A ladder, each physics step the character is on it.
  void Climb(float speed);
  // Scopes: toggles zooming in to field of view `zoom` (with the item at `offset` while aiming).
  void Zoom(float zoom);
  void Zoom(float zoom, Vec3 offset);
  void Kick(Vec2 power);
  void Stun(float val);
  void Boost(float mult);
  void HideGun(bool visible);
  // A vehicle seat: the look starts again from straight ahead.
  void FixedRotation();

 private:
  Camera* MainCamera() const;
  const Transform* RayPointer() const;
  void TurnToFreeCamera();
  void UpdateZoom();
  void UpdateLook();
};

}  // namespace norvo
