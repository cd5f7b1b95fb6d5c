#include "vehicles/character_driver.h"

#include <algorithm>
#include <cmath>

#include "characters/character_system.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_service.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "vehicles/seat.h"
#include "vehicles/vehicle.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(CharacterDriver, VehicleDriving) {
  type.fields<&Self::DrivingSeat, &Self::character, &Self::CurrentVehicle, &Self::NeedParachute>();
  type.commands<&Self::CmdRequstToGetCar, &Self::CmdDrive, &Self::CmdOutVehicle>()
      .rpcs<&Self::RpcCarCallback, &Self::RpcOutVehicle>();
  type.methods<&Self::PickupCarCallback, &Self::OutVehicle, &Self::NoVehicle>();
}

namespace {

// How far beside its seat a leaving character stands, and how far above and below that spot
// the ground is looked for.
constexpr float kStepOutDistance = 1.6f;
constexpr float kGroundSearch = 3;

Vehicle* VehicleById(World& world, int id) {
  auto* peer = world.findService<NetworkPeer>();
  NetworkIdentity* found = peer && id > 0 ? peer->Find(static_cast<NetId>(id)) : nullptr;
  return found ? found->object().GetComponent<Vehicle>() : nullptr;
}

}  // namespace

void CharacterDriver::Awake() { GetComponentUnlessSet(character); }

bool CharacterDriver::InDriverSeat() const {
  const Seat* seat = DrivingSeat.get();
  return seat && seat->IsDriver;
}

void CharacterDriver::Drive(Vec2 input, bool brake) { Command<&CharacterDriver::CmdDrive>(input, brake); }

void CharacterDriver::OutVehicle() {
  if (CurrentVehicle || DrivingSeat) Command<&CharacterDriver::CmdOutVehicle>();
}

void CharacterDriver::PickupCarCallback(Ref<Vehicle> car) {
  const Vehicle* v = car.get();
  if (!v || !v->netId()) return;
  const int carid = static_cast<int>(v->netId());
  // On the server the command runs inside the step; a client's copy arrives outside any.
  seating_.Run([&] { Command<&CharacterDriver::CmdRequstToGetCar>(carid); });
}

std::string CharacterDriver::RefusalToBoard(const Vehicle& car) const {
  const CharacterSystem* c = character.get();
  if (!c || !c->IsAlive || c->HP == 0) return "it is not alive";
  if (CurrentVehicle || transform().parent() || car.SeatOf(static_cast<int>(netId())) >= 0) return "it is seated";
  if (!car.IsAlive) return "the vehicle is wrecked";
  if (car.SeatsOnlyByServer()) return seating_.running() ? "" : "only the server seats passengers in it";
  if (!(Distance(car.transform().position(), transform().position()) <= CharacterSystem::kUseReach))
    return "it is out of reach";
  return {};
}

void CharacterDriver::CmdRequstToGetCar(int carid) {
  Vehicle* car = VehicleById(world(), carid);
  if (!car) {
    world().log().Warning("Refused a seat to " + object().name + ": " + std::to_string(carid) + " is no vehicle");
    return;
  }
  if (const std::string why = RefusalToBoard(*car); !why.empty()) {
    world().log().Warning("Refused a seat in \"" + car->object().name + "\" to " + object().name + ": " + why);
    return;
  }
  const int seat = car->FindOpenSeatID();
  car->GetInTheVehicle(this, seat);
  Rpc<&CharacterDriver::RpcCarCallback>(carid, static_cast<int>(netId()), seat);
}

void CharacterDriver::RpcCarCallback(int carid, int /*driverid*/, int seatid) {
  world().log().Info("Found a car netID(" + std::to_string(carid) + ") callback : Find open seat = " +
                     std::to_string(seatid));
  if (seatid == -1) return;
  if (Vehicle* car = VehicleById(world(), carid)) car->GetInTheVehicle(this, seatid);
}

void CharacterDriver::CmdDrive(Vec2 input, bool brake) {
  if (!std::isfinite(input.x) || !std::isfinite(input.y)) {
    world().log().Warning("Dropped a driving input of " + object().name + " that is not a number");
    return;
  }
  input = {std::clamp(input.x, -1.0f, 1.0f), std::clamp(input.y, -1.0f, 1.0f)};
  const Seat* seat = DrivingSeat.get();
  const CharacterSystem* c = character.get();
  if (!seat || !seat->IsDriver || !c || !c->IsAlive) return;
  if (Vehicle* car = seat->VehicleRoot.get()) car->Drive(input, brake);
}

void CharacterDriver::CmdOutVehicle() {
  Vehicle* car = transform().root().object().GetComponent<Vehicle>();
  if (!car) return;
  car->GetOutTheVehicle(this);
  Rpc<&CharacterDriver::RpcOutVehicle>();
  object().SendMessageUpwards("OnOutOfVehicle", {std::any(NeedParachute)});
}

void CharacterDriver::RpcOutVehicle() { NoVehicle(); }

void CharacterDriver::StepOut() {
  const Seat* seat = DrivingSeat.get();
  const Vehicle* car = seat ? seat->VehicleRoot.get() : nullptr;
  if (!seat || !car || !transform().parent()) return;
  const Transform& body = car->transform();
  const float side = body.InverseTransformPoint(seat->transform().position()).x < 0 ? -1.0f : 1.0f;
  const Vec3 spot = seat->transform().position() + body.right() * (side * kStepOutDistance);
  World::Scope scope(world());
  std::vector<RaycastHit> hits =
      Physics::RaycastAll(spot + Vec3::up() * kGroundSearch, Vec3::down(), 2 * kGroundSearch,
                          physics::kDefaultRaycastLayers, false);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  Vec3 ground = spot;
  for (const RaycastHit& hit : hits)
    if (hit.transform && &hit.transform->root() != &body) {
      ground = hit.point;
      break;
    }
  transform().SetParent(nullptr);
  transform().SetPositionAndRotation(ground, Quat::Euler(0, transform().eulerAngles().y, 0));
}

void CharacterDriver::NoVehicle() {
  StepOut();
  transform().SetParent(nullptr);
  CharacterSystem* c = character.get();
  // On foot again where the server put it: its owner's moves are checked from here.
  if (c && c->mover != Mover::Feet) {
    c->mover = Mover::Feet;
    if (isServer()) c->movementCheck().Reset(transform().position(), world().time.time);
  }
  // A dead body stays without its capsule: only the living walk again.
  if (auto* capsule = GetComponent<CharacterController>()) capsule->SetEnabled(!c || c->IsAlive);
  DrivingSeat = {};
  CurrentVehicle = {};
}

}  // namespace norvo
