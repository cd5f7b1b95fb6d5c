#pragma once
// What a character's attacks are cast with. Every machine casts the same relayed attack itself
// (the shared seed gives every machine the same pellets); only the server's cast changes HP,
// because damage applies only there. The game's ray caster implements it; tests put a recording
// one in its place.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

// One relayed shot: `num` pellets fanned by `spread` from `seed`, each hitting up to `penetrate`
// things within `distance`, on behalf of character `id` of `team`.
struct ShotCast {
  Vec3 origin;
  Vec3 direction;
  uint8_t num = 1;
  uint8_t spread = 0;
  uint8_t seed = 1;
  uint8_t damage = 0;
  float distance = 0;
  uint8_t penetrate = 1;
  int id = -1;
  uint8_t team = 0;
};

// One melee sweep: what lies within `distance` of `origin` and at least `dot` toward `direction`.
struct OverlapCast {
  Vec3 origin;
  Vec3 direction;
  uint8_t damage = 0;
  float distance = 0;
  float dot = 0;
  int id = -1;
  uint8_t team = 0;
};

class HitCaster : public Component {
 public:
  // Each reports whether something was hit.
  virtual bool ShootRay(const ShotCast& shot) = 0;
  // The sweep as the attacker sees it at once, before the relay comes back.
  virtual bool OverlapTest(const OverlapCast& sweep) = 0;
  virtual bool Overlap(const OverlapCast& sweep) = 0;
  // The short interaction rays: what lies along them is looked at ("GetInfo"), used on the server
  // ("Pickup") or touched on the owner's machine ("PickupLocal"). A caster that only shoots
  // interacts with nothing.
  virtual void CheckingRay(Vec3 /*origin*/, Vec3 /*direction*/) {}
  virtual void ActiveRay(Vec3 /*origin*/, Vec3 /*direction*/) {}
  virtual void ActiveLocalRay(Vec3 /*origin*/, Vec3 /*direction*/) {}
};

}  // namespace norvo
