#pragma once
// A blast, made where a grenade goes on every peer that saw it: everything within `Radius` that
// a ray from the centre reaches is pushed and hears "OnHit" on behalf of the thrower. A thing
// with hit boxes takes the blast's damage once, however many of its boxes the rays touch; its
// other boxes show the impact only. One ray per collider in reach.
#include <cstdint>
#include <string>
#include <vector>

#include "characters/damage_base.h"

namespace norvo {

class Explosion : public DamageBase {
 public:
  bool IgnoreTeam = false;  // carry the thrower's team, so that team mates are spared
  float Duration = 3;       // seconds the explosion object lingers
  float Force = 100;
  float Radius = 30;
  uint8_t Damage = 100;
  std::vector<std::string> BlockerTag{"Scene"};  // the blast itself does not consult it

  void Start() override;
  bool tagDestroyerCheck(const std::string& tag) const;

  static constexpr float kUpwardsModifier = 3;
  static constexpr float kRayOverreach = 0.2f;  // past the collider's position, so its far side counts

 private:
  void Blast();
};

}  // namespace norvo
