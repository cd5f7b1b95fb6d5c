#pragma once
// A character's jump from the drop airplane: free fall, the parachute, the landing. The server
// runs the jump and the landing itself (their commands are refused from a client, whatever it
// claims), opens the parachute by itself a few seconds into the fall, and honours a player's own
// opening only while it holds the character falling. Every machine follows its calls and the
// synchronised Released: the free view from above while falling, the canopy shown exactly while
// it is open, a slower fall under it, the first-person view again on the ground. The jump button
// is hidden on the player's own machine alone.
#include "characters/sky_diving.h"
#include "vehicles/server_step.h"

namespace norvo {

class CharacterMotor;
class CharacterSystem;
class PlayerView;

class CharacterSkyDriving : public SkyDiving {
 public:
  // How long after the jump a touch of the ground counts as the landing.
  static constexpr float kLandingDelay = 2;

  Ref<SceneObject> Parachute;         // the canopy model, shown exactly while Released
  Ref<SceneObject> Pular;             // the on-screen jump button; the object named "Pular" when not set
  Ref<CharacterSystem> character;     // found at creation when not set
  Ref<PlayerView> view;               // found at creation when not set
  float ViewDistance = 10;            // orbit distance of the view while falling
  float ViewPitch = 55;               // degrees the falling view looks down at the character
  float ParachuteFallSpeed = 5;       // fastest fall under the open canopy; the motor's own in free fall
  bool isJumpped = false;             // it has left the airplane
  bool isGrounded = false;            // it has landed since
  bool IsGrounded = false;            // ground contact, each frame: the motor's, or the server's own look
  bool Released = false;              // synchronised: the parachute is open
  float timeTmp = 0;                  // time of the jump (server)
  float TimeReleaseParachute = 5;     // seconds after the jump at which the parachute opens by itself
  float timeReleaseTmp = 0;           // time of the jump, for the automatic opening

  void Awake() override;
  void Start() override;
  void Update() override;

  // Sent on the server when the character leaves a vehicle; one that needs a parachute starts a jump.
  void OnOutOfVehicle(bool needparachute);
  void ReleaseParachute() override;
  // Falling since a jump and not landed yet, as this machine knows it.
  bool Falling() const { return isJumpped && !isGrounded; }

  void CmdJumpOutThePlane();
  void CmdReleaseParachute();
  void CmdLanded();
  void RpcJumpOutThePlane();
  void RpcLanded();

 private:
  CharacterMotor* motor() const;
  // Whether the character stands on something solid. A copy that another machine moves probes
  // only the level's ground layer by its motor; the server counts whatever it lands on.
  bool OnGround(const CharacterMotor& m) const;
  bool IsMine() const;
  void HideJumpButton();
  // Refuses a server step that a client sent; true when the step may run.
  bool ServerStepOnly(const char* step) const;

  ServerStep step_;
  float freeFallSpeed_ = 0;  // the motor's own fastest fall, kept while the canopy slows it
  bool slowed_ = false;
  bool releasedSeen_ = false;
};

}  // namespace norvo
