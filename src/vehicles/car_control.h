#pragma once
// The wheel physics of a car, run on the server: engine torque through an automatic gearbox to
// the driven wheels, steering of the front pair, brakes, and a tank of fuel the engine burns
// while it pulls and without which it pulls no more. Clients keep the body kinematic (it
// follows the server's pose) and show the synchronised steering and engine pitch.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine/data.h"
#include "platform/math/vector.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

enum class MortorType : int32_t { Rear = 0, Front = 1, FourWheel = 2 };

class CarControl : public NetworkBehaviour {
 public:
  MortorType Type = MortorType::Rear;  // the driven wheels
  Ref<WheelCollider> Wheel_FL, Wheel_FR, Wheel_RL, Wheel_RR;
  std::vector<float> GearRatio{1};     // one ratio per gear, each above zero
  int CurrentGear = 0;
  float EngineTorque = 600;
  float MaxEngineRPM = 3000;           // shift up at or above
  float MinEngineRPM = 1000;           // shift down at or below
  float SteerAngle = 10;               // degrees at full steering input
  Ref<Transform> COM;                  // centre of mass marker
  float Speed = 0;                     // km/h
  float maxSpeed = 150;                // no drive torque above this
  Ref<AudioSource> skidAudio;
  float EngineRPM = 0;
  float motorInput = 0;
  float latestMotorInput = 0;
  bool IsEngineStarted = false;
  Vec2 inputAxis;                      // this frame's input: steering (x), throttle (y)
  bool inputBrake = false;
  float steerAngleTemp = 0;            // synchronised: the front steering angle
  float audiopitch = 1;                // synchronised: the engine sound's pitch
  float Fuel = 100;                    // synchronised: what is left in the tank
  float FuelMax = 100;
  float FuelPerSecond = 0.5f;          // burnt at full throttle

  void Start() override;
  void Update() override;

  void Controller(Vec2 input, bool brake);
  void StartEngine(bool start);
  // Server: `fuel` more in the tank, never past FuelMax (a fuel can's effect sends it).
  void ApplyFuel(float fuel);

  void CheckData(DataContext& data) const;

  // The gear the box picks at engine speed `engineRPM` with the front left wheel at `wheelRPM`.
  int ShiftedGear(float engineRPM, float wheelRPM) const;

 private:
  void ServerStep();
  void ClientStep();
  void SetDriveTorque(float torque);
  Ref<Rigidbody> body_;
  Ref<AudioSource> engineAudio_;
};

}  // namespace norvo
