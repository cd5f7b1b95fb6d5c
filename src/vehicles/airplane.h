#pragma once
// The drop airplane: a vehicle with seats that flies straight ahead at a constant speed. The
// server decides the rest of its flight from how far it has come: a supply flight drops its
// crate once it passes within reach of the drop point, every passenger is put out with a
// parachute at the eject distance, and at the fly distance the airplane goes on every machine,
// after putting out anyone still aboard. Only the server seats passengers in it, from wherever
// they are; a client's own request to board is refused.
#include "vehicles/vehicle.h"

namespace norvo {

class Airplane : public Vehicle {
 public:
  // How near the drop point, counted on the ground, the crate falls.
  static constexpr float kDropReach = 20;

  float FlyDistance = 1000;   // from the start point to the removal; the level's spawner's when it has one
  float EjectDistance = 500;  // from the start point to the emptying of every seat; likewise
  float Speed = 20;           // units a second, along the airplane's forward
  float ViewPitch = 35;       // degrees the seated player's free view looks down on the airplane
  bool DropSupply = false;    // this flight drops DropObject
  Ref<SceneObject> DropObject;  // template of the supply crate
  Vec3 initialPos;            // where the flight began
  Vec3 dropPos;               // the drop point, on y = 0
  bool dropped = false;
  bool ejected = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnStartServer() override;

  bool SeatsOnlyByServer() const override { return true; }
  Mover Carries() const override { return Mover::Plane; }

  // The drop point under `position`.
  void SetDrop(Vec3 position);

  void CmdDrop();
  void CmdRemove();
  void RpcRemove();

 private:
  // The local player's view, once seated: from behind the airplane and above, the ground in sight.
  void AimSeatedView();

  bool removed_ = false;
  bool viewAimed_ = false;
};

}  // namespace norvo
