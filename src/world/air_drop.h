#pragma once
// A supply crate: it falls slowly under its parachute, drops the parachute when it lands, and
// unpacks once, on the server, for the first player who comes close: ItemNum pick-ups in its
// area, drawn from its items or, with none, from the whole catalogue.
#include <string>
#include <vector>

#include "platform/math/vector.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class ItemData;
class Rigidbody;

class AirDrop : public NetworkBehaviour {
 public:
  Ref<SceneObject> Parachute;       // child
  std::vector<Ref<ItemData>> Item;  // templates; empty = any catalogue item
  int ItemNum = 3;
  Vec3 Offset{0, 0.1f, 0};
  bool unpackaged = false;
  std::string PlayerTag = "Player";
  float DistanceUnpack = 3;
  Ref<Rigidbody> rig;
  float FloatForce = 10;
  bool Landed = false;  // synchronised, hook OnLanded: a late joiner sees no parachute either

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnCollisionEnter(const Collision& collision) override;
  void OnLanded(bool landed);
  void Spawn();
};

}  // namespace norvo
