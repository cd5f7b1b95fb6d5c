#include "characters/character_kinds.h"


#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/player_view.h"
#include "characters/score_calls.h"
#include "characters/vehicle_driving.h"
#include "platform/physics/character_controller.h"
#include "platform/replication/network_transform.h"

namespace norvo {

namespace {
// An object without a `T` is left as it is, so the same list serves players and creatures.
template <class T>
void Switch(SceneObject& object, bool enable) {
  if (T* part = object.GetComponent<T>()) part->SetEnabled(enable);
}
}  // namespace

void SwitchPlayerParts(CharacterSystem& character, bool enable) {
  SceneObject& object = character.object();
  // Dead or revived, the character is on foot; first, as getting out turns the capsule on.
  if (VehicleDriving* driver = object.GetComponent<VehicleDriving>()) driver->NoVehicle();
  Switch<PlayerView>(object, enable);
  Switch<FPSController>(object, enable);
  if (CharacterMotor* motor = object.GetComponent<CharacterMotor>()) {
    motor->SetEnabled(enable);
    motor->Reset();
  }
  Switch<CharacterController>(object, enable);
  Switch<NetworkTransform>(object, enable);
}

void DropBelongings(CharacterSystem& character) { character.SendMessage("DropItem"); }

void CountDeath(const CharacterSystem& character) {
  ScoreCalls* scores = ScoreCalls::Of(character.world());
  // A character with id -1 counts neither as a death nor as somebody's point.
  if (!scores || character.NetID == -1) return;
  scores->AddDead(1, character.NetID);
  // When the last hit came from the character itself, the death counts and nobody scores.
  if (character.NetID != character.LastHitByID) scores->AddScore(1, character.LastHitByID);
}

}  // namespace norvo
