#include "vehicles/vehicle.h"

#include <charconv>

#include "characters/character_motor.h"
#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/player_view.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/physics/character_controller.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "ui/player_hud_canvas.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(Vehicle, DamageManager) {
  type.fields<&Self::NeedParachute, &Self::Seats, &Self::VehicleName>();
  type.syncVars<&Self::VehicleID>();
  type.syncVar<&Self::SeatsData, &Self::OnSeatDataChanged>();
  type.syncVars<&Self::positionSync, &Self::rotationSync>();
  type.methods<&Self::Pickup, &Self::GetInfo, &Self::EjectAllSeat>();
}

std::string WriteSeatsText(const std::vector<int>& passengers) {
  std::string text;
  for (int id : passengers) text += std::to_string(id) + ",";
  return text;
}

std::optional<std::vector<int>> ReadSeatsText(const std::string& text, size_t seats) {
  std::vector<int> ids;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = std::min(text.find(',', start), text.size());
    int id = 0;
    const char* first = text.data() + start;
    const char* last = text.data() + comma;
    if (auto [end, ec] = std::from_chars(first, last, id); ec != std::errc() || end != last) id = 0;
    ids.push_back(id);
    start = comma + 1;
  }
  if (ids.size() < seats) return std::nullopt;
  ids.resize(seats);
  return ids;
}

void Vehicle::Awake() {
  if (Seats.empty())
    for (Seat* seat : object().GetComponentsInChildren<Seat>(true)) Seats.emplace_back(seat);
  positionSync = transform().position();
  rotationSync = transform().rotation();
}

void Vehicle::OnStartServer() {
  SetSyncVar<&Vehicle::VehicleID>(std::to_string(netId()));
  GenSeatsData();
}

void Vehicle::OnStartClient() {
  DamageManager::OnStartClient();
  OnSeatDataChanged(SeatsData);
}

void Vehicle::Update() { UpdateFunction(); }

void Vehicle::Pickup(Ref<CharacterSystem> character) {
  CharacterSystem* c = character.get();
  if (!c || !isServer()) return;
  // A use ray meets each of the vehicle's colliders: one offer is enough.
  if (auto* driver = c->GetComponent<CharacterDriver>(); driver && driver->CurrentVehicle.get() == this) return;
  c->object().SendMessage("PickupCarCallback", {std::any(Ref<Vehicle>(this))});
}

int Vehicle::FindOpenSeatID() const {
  for (size_t i = 0; i < Seats.size(); ++i)
    if (const Seat* s = Seats[i].get(); s && s->PassengerID == -1) return static_cast<int>(i);
  return -1;
}

int Vehicle::SeatOf(int id) const {
  for (size_t i = 0; i < Seats.size(); ++i)
    if (const Seat* s = Seats[i].get(); s && s->PassengerID == id) return static_cast<int>(i);
  return -1;
}

void Vehicle::GetInTheVehicle(CharacterDriver* driver, int seatID) {
  if (!driver || seatID < 0 || seatID >= static_cast<int>(Seats.size())) return;
  Seat* seat = Seats[static_cast<size_t>(seatID)].get();
  if (!seat) return;
  driver->CurrentVehicle = Ref<Vehicle>(this);
  seat->PassengerID = static_cast<int>(driver->netId());
  seat->passenger = Ref<CharacterDriver>(driver);
}

void Vehicle::GetOutTheVehicle(CharacterDriver* driver) {
  if (!driver) return;
  world().log().Info("Get out this 飞机 " + std::to_string(driver->netId()));
  // The timed reward offer starts counting here once the advertising bridge exists.
  const int seat = SeatOf(static_cast<int>(driver->netId()));
  if (seat >= 0) Seats[static_cast<size_t>(seat)]->PassengerID = -1;
}

void Vehicle::EjectAllSeat() {
  for (const Ref<Seat>& s : Seats)
    if (Seat* seat = s.get())
      if (CharacterDriver* d = seat->passenger.get()) d->OutVehicle();
}

void Vehicle::GenSeatsData() {
  if (!isServer()) return;
  std::vector<int> ids;
  for (const Ref<Seat>& s : Seats) ids.push_back(s ? s->PassengerID : -1);
  SetSyncVar<&Vehicle::SeatsData>(WriteSeatsText(ids));
}

void Vehicle::OnSeatDataChanged(std::string seatsdata) {
  if (std::optional<std::vector<int>> ids = ReadSeatsText(seatsdata, Seats.size()))
    for (size_t i = 0; i < Seats.size(); ++i)
      if (Seat* seat = Seats[i].get()) seat->PassengerID = (*ids)[i];
  SetSyncVar<&Vehicle::SeatsData>(std::move(seatsdata));
}

Vehicle::Seating Vehicle::SeatPassenger(Seat& seat) {
  auto* peer = world().findService<NetworkPeer>();
  NetworkIdentity* found = peer && seat.PassengerID > 0 ? peer->Find(static_cast<NetId>(seat.PassengerID)) : nullptr;
  CharacterDriver* d = found ? found->object().GetComponent<CharacterDriver>() : nullptr;
  if (!d) return Seating::Missing;
  // Checked first, so that a dead body is not sat back down for the frame its seat is freed.
  CharacterSystem* c = d->character.get();
  if (c && !c->IsAlive) return Seating::Dead;
  if (c) c->mover = Carries();
  SceneObject& who = d->object();
  d->NeedParachute = NeedParachute;
  if (auto* control = who.GetComponent<FPSController>()) control->FixedRotation();
  if (auto* view = who.GetComponent<PlayerView>(); view && seat.ForceView != PlayerViewType::None) {
    view->View = seat.ForceView;
    view->OrbitDistance = seat.ViewDistance;
  }
  if (seat.FixRotation) d->transform().setRotation(seat.transform().rotation());
  if (auto* motor = who.GetComponent<CharacterMotor>()) motor->grounded = false;
  if (d->transform().parent() != &seat.transform()) d->transform().SetParent(&seat.transform());
  d->transform().setPosition(seat.transform().position());
  d->CurrentVehicle = Ref<Vehicle>(this);
  d->DrivingSeat = Ref<Seat>(&seat);
  seat.passenger = Ref<CharacterDriver>(d);
  if (auto* capsule = who.GetComponent<CharacterController>()) capsule->SetEnabled(false);
  hasDriver = true;
  return Seating::Seated;
}

void Vehicle::UpdatePassengerOnSeats() {
  hasDriver = false;
  for (const Ref<Seat>& s : Seats) {
    Seat* seat = s.get();
    if (!seat) continue;
    if (seat->PassengerID == -1) {
      seat->CleanSeat();
      continue;
    }
    // A dead passenger frees its seat; on the server so does one whose character is gone (its
    // player left). Elsewhere an id not known yet waits for the server's list.
    const Seating seating = SeatPassenger(*seat);
    if (seating == Seating::Dead || (seating == Seating::Missing && isServer())) seat->PassengerID = -1;
  }
  GenSeatsData();
}

void Vehicle::UpdateFunction() {
  DamageUpdate();
  UpdatePassengerOnSeats();
  if (isServer()) {
    SetSyncVar<&Vehicle::positionSync>(transform().position());
    SetSyncVar<&Vehicle::rotationSync>(transform().rotation());
    return;
  }
  FollowServerPose();
}

// The server's own copy is where it is; every other one halves its distance to it each frame.
void Vehicle::FollowServerPose() {
  if (!identity() || !netId()) return;
  transform().setPosition(Lerp(transform().position(), positionSync, 0.5f));
  transform().setRotation(Slerp(transform().rotation(), rotationSync, 0.5f));
}

// On every machine: the seat list of a vehicle that goes may not reach a client before the
// vehicle's last frame, whose upkeep would sit its passengers down again.
void Vehicle::PutEveryoneOut() {
  for (const Ref<Seat>& s : Seats)
    if (Seat* seat = s.get()) {
      seat->PassengerID = -1;
      seat->CleanSeat();
    }
}

// Wrecked, it shows its dead body and hides its parts, the seats among them: its passengers
// step out first.
void Vehicle::SetEnable(bool enable) {
  if (!enable) PutEveryoneOut();
  DamageManager::SetEnable(enable);
}

void Vehicle::OnDestroyed() { PutEveryoneOut(); }

void Vehicle::GetInfo() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ShowInfo("Get in\n" + VehicleName, transform().position());
}

}  // namespace norvo
