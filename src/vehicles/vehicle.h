#pragma once
// A damageable networked thing with seats. The server alone decides who sits where and where the
// vehicle is: it keeps the seat list text (who sits in each seat) and the pose synchronised, and
// every machine puts each passenger on its seat and moves its own copy halfway to the server's
// pose each frame. A passenger whose character is gone or dead frees its seat; a wrecked or
// removed vehicle puts everyone out first, so nobody goes down with it.
#include <optional>
#include <string>
#include <vector>

#include "characters/damage_manager.h"
#include "characters/movement_check.h"
#include "platform/math/vector.h"

namespace norvo {

class CharacterDriver;
class CharacterSystem;
class Seat;

// The seat list text: each seat's passenger id followed by ",", -1 for an empty seat.
std::string WriteSeatsText(const std::vector<int>& passengers);
// The passengers of `seats` seats, or none when the text holds fewer fields; a field that does
// not read as a whole number gives 0.
std::optional<std::vector<int>> ReadSeatsText(const std::string& text, size_t seats);

class Vehicle : public DamageManager {
 public:
  bool NeedParachute = false;     // passengers leaving need a parachute
  std::vector<Ref<Seat>> Seats;   // every Seat among the children, in order, when empty at creation
  std::string VehicleName;        // shown in the aim hint
  std::string VehicleID;          // synchronised: the network instance id, as text
  bool incontrol = false;         // input is being applied this frame
  std::string SeatsData;          // synchronised, hook OnSeatDataChanged: the seat list text
  Vec3 positionSync;              // synchronised: the server's pose
  Quat rotationSync;
  bool hasDriver = false;         // some seat holds a passenger this frame

  void Awake() override;
  void Update() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void SetEnable(bool enable) override;
  void OnDestroyed() override;

  // Server: a character used the vehicle; it is offered a seat ("PickupCarCallback").
  virtual void Pickup(Ref<CharacterSystem> character);
  virtual void Drive(Vec2 /*input*/, bool /*brake*/) {}
  // Boarded from any distance, but only when the server itself seats the character.
  virtual bool SeatsOnlyByServer() const { return false; }
  // What carries a seated passenger, for the server's check of its owner's moves.
  virtual Mover Carries() const { return Mover::Vehicle; }

  int FindOpenSeatID() const;
  // The seat that holds passenger `id`, or -1.
  int SeatOf(int id) const;
  void GetInTheVehicle(CharacterDriver* driver, int seatID);
  void GetOutTheVehicle(CharacterDriver* driver);
  // Every passenger leaves (the drop airplane's jump).
  void EjectAllSeat();
  void GenSeatsData();
  void OnSeatDataChanged(std::string seatsdata);
  void UpdatePassengerOnSeats();
  // The per-frame step every machine runs: seats, then the pose.
  void UpdateFunction();
  void GetInfo();

 protected:
  // Every passenger back on foot and every seat free, on this machine.
  void PutEveryoneOut();

 private:
  enum class Seating { Seated, Dead, Missing };
  // Puts the passenger of `seat` on it when this machine knows it.
  Seating SeatPassenger(Seat& seat);
  void FollowServerPose();
};

}  // namespace norvo
