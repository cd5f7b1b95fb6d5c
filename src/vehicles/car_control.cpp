#include "vehicles/car_control.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_ENUM(MortorType, {{"Rear", MortorType::Rear}, {"Front", MortorType::Front}, {"FourWheel", MortorType::FourWheel}});

NORVO_NETWORK_COMPONENT(CarControl, NetworkBehaviour) {
  type.fields<&Self::Type, &Self::Wheel_FL, &Self::Wheel_FR, &Self::Wheel_RL, &Self::Wheel_RR, &Self::GearRatio,
              &Self::CurrentGear, &Self::EngineTorque, &Self::MaxEngineRPM, &Self::MinEngineRPM, &Self::SteerAngle,
              &Self::COM, &Self::maxSpeed, &Self::skidAudio, &Self::FuelMax, &Self::FuelPerSecond>()
      .nonNegative<&Self::EngineTorque, &Self::FuelMax, &Self::FuelPerSecond>()
      .dataCheck<&Self::CheckData>();
  type.syncVars<&Self::steerAngleTemp, &Self::audiopitch, &Self::Fuel>();
  type.methods<&Self::Controller, &Self::StartEngine, &Self::ApplyFuel>();
}

namespace {
// Torque on the rear wheels while the brake is held or the engine is off.
constexpr float kBrakeTorque = 1000;
// Sideways slip, in metres a second, from which the tyres squeal.
constexpr float kSkidSlip = 10;
constexpr float kMaxPitch = 2;
}  // namespace

void CarControl::CheckData(DataContext& data) const {
  DataContext::At at(data, "GearRatio");
  if (GearRatio.empty()) data.fail("a car has at least one gear");
  for (float ratio : GearRatio)
    if (!(ratio > 0) || !std::isfinite(ratio)) data.fail("every gear ratio is above zero");
}

void CarControl::Start() {
  body_ = Ref<Rigidbody>(GetComponent<Rigidbody>());
  engineAudio_ = Ref<AudioSource>(GetComponent<AudioSource>());
  if (Rigidbody* body = body_.get(); body && COM) {
    const Vec3 local = COM->localPosition(), scale = transform().localScale();
    body->setCenterOfMass({local.x * scale.x, local.y * scale.y, local.z * scale.z});
  }
}

void CarControl::Controller(Vec2 input, bool brake) {
  inputAxis = input;
  inputBrake = brake;
}

void CarControl::StartEngine(bool start) { IsEngineStarted = start; }

void CarControl::ApplyFuel(float fuel) {
  if (!isServer() || !(fuel > 0) || !std::isfinite(fuel)) return;
  SetSyncVar<&CarControl::Fuel>(std::min(Fuel + fuel, FuelMax));
}

void CarControl::Update() {
  if (isServer())
    ServerStep();
  else
    ClientStep();
  latestMotorInput = motorInput;
}

void CarControl::ClientStep() {
  if (AudioSource* engine = engineAudio_.get()) engine->pitch = audiopitch;
  // Both front wheels, so that both are drawn steered.
  for (WheelCollider* w : {Wheel_FL.get(), Wheel_FR.get()})
    if (w) w->steerAngle = steerAngleTemp;
  if (Rigidbody* body = body_.get()) body->isKinematic = true;
}

int CarControl::ShiftedGear(float engineRPM, float wheelRPM) const {
  const int gears = static_cast<int>(GearRatio.size());
  int gear = CurrentGear;
  if (engineRPM >= MaxEngineRPM)
    for (int i = 0; i < gears; ++i)
      if (wheelRPM * GearRatio[static_cast<size_t>(i)] < MaxEngineRPM) {
        gear = i;
        break;
      }
  if (engineRPM <= MinEngineRPM)
    for (int j = gears - 1; j >= 0; --j)
      if (wheelRPM * GearRatio[static_cast<size_t>(j)] > MinEngineRPM) {
        gear = j;
        break;
      }
  return gear;
}

void CarControl::SetDriveTorque(float torque) {
  const bool front = Type != MortorType::Rear, rear = Type != MortorType::Front;
  for (WheelCollider* w : {Wheel_FL.get(), Wheel_FR.get()})
    if (w) w->motorTorque = front ? torque : 0;
  for (WheelCollider* w : {Wheel_RL.get(), Wheel_RR.get()})
    if (w) w->motorTorque = rear ? torque : 0;
}

void CarControl::ServerStep() {
  Rigidbody* body = body_.get();
  WheelCollider *fl = Wheel_FL.get(), *fr = Wheel_FR.get();
  if (!body || !fl || !fr || GearRatio.empty()) return;
  CurrentGear = std::clamp(CurrentGear, 0, static_cast<int>(GearRatio.size()) - 1);
  body->isKinematic = false;
  const float speed = body->velocity().magnitude();
  Speed = speed * 3.6f;
  body->drag = speed / 100;

  EngineRPM = IsEngineStarted ? (fl->rpm() + fr->rpm()) / 2 * GearRatio[static_cast<size_t>(CurrentGear)] : 0;
  CurrentGear = ShiftedGear(EngineRPM, fl->rpm());
  motorInput = inputAxis.y;
  const float pitch = std::min(std::fabs(EngineRPM / MaxEngineRPM) + 1, kMaxPitch);
  if (AudioSource* engine = engineAudio_.get()) engine->pitch = pitch;

  steerAngleTemp = SteerAngle * inputAxis.x;
  fl->steerAngle = fr->steerAngle = steerAngleTemp;

  const bool pulls = IsEngineStarted && Speed <= maxSpeed && Fuel > 0;
  SetDriveTorque(pulls ? EngineTorque / GearRatio[static_cast<size_t>(CurrentGear)] * inputAxis.y : 0);
  if (pulls && inputAxis.y != 0)
    SetSyncVar<&CarControl::Fuel>(std::max(0.0f, Fuel - FuelPerSecond * std::fabs(inputAxis.y) * world().time.deltaTime));

  for (WheelCollider* w : {Wheel_RL.get(), Wheel_RR.get()})
    if (w) w->brakeTorque = inputBrake || !IsEngineStarted ? kBrakeTorque : 0;
  if (!inputBrake) fl->brakeTorque = fr->brakeTorque = 0;

  if (AudioSource* skid = skidAudio.get(); skid && Wheel_RR) {
    WheelHit hit;
    const bool skidding = Wheel_RR->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > kSkidSlip;
    if (skidding && !skid->isPlaying()) skid->Play();
    else if (!skidding && skid->isPlaying()) skid->Stop();
  }

  inputAxis = {};
  inputBrake = false;
  SetSyncVar<&CarControl::audiopitch>(std::min(pitch, kMaxPitch));
  SetSyncVar<&CarControl::steerAngleTemp>(fl->steerAngle);
}

}  // namespace norvo
