#pragma once
// The character's hit caster: turns a relayed attack into "OnHit" messages to what it touches.
// Every peer casts the same relayed shot from the same seed, so all of them see the same impacts;
// only the server's hit points change, because damage applies only there. The short interaction
// rays tell what is in front of the player that it is looked at ("GetInfo") or taken ("Pickup").
//
// Messages go by name to whatever answers them: hitting a thing without a hit box does nothing.
// Each cast costs one ray per pellet (the melee sweep one sphere query); nothing is kept between
// calls.
#include <string>
#include <vector>

#include "characters/damage_package.h"
#include "characters/hit_caster.h"

namespace norvo {

class Collider;

class FPSRayActive : public HitCaster {
 public:
  bool Sorting = false;                          // no cast reads it
  std::vector<std::string> IgnoreTag{"Player"};  // shot rays pass over objects with these tags
  std::vector<std::string> DestroyerTag{"scene"};  // a hit on one of these stops the pellet

  // Every thing along each pellet, nearest first, up to `penetrate` of them (0 counts as 1),
  // stopping at a blocker; the caster's own body is never hit. "OnHit", or "OnHitTest" in the
  // test form, which shows impacts and the hit marker without damage.
  bool ShootRay(const ShotCast& shot) override;
  bool ShootRayTest(const ShotCast& shot);
  // Only the nearest thing of each pellet, whatever it is.
  bool ShootSingleRay(const ShotCast& shot);
  bool ShootSingleRayTest(const ShotCast& shot);
  // One ray of 100 units dealing 50 to its nearest thing unless that is the caster's own object.
  void ShootRayOnce(Vec3 origin, Vec3 direction, int id, uint8_t team);
  // What lies within `distance` of `origin` and at least `dot` toward `direction`.
  bool Overlap(const OverlapCast& sweep) override;
  bool OverlapTest(const OverlapCast& sweep) override;
  // Everything within reach along the ray hears "GetInfo", "Pickup" or "PickupLocal".
  void CheckingRay(Vec3 origin, Vec3 direction) override;
  void ActiveRay(Vec3 origin, Vec3 direction) override;
  void ActiveLocalRay(Vec3 origin, Vec3 direction) override;
  bool tagCheck(const SceneObject& obj) const;           // obj's tag is not ignored
  bool tagDestroyerCheck(const SceneObject& obj) const;  // obj's tag stops a pellet

  // The directions a shot's pellets fly, in casting order (seed 0: all straight).
  static std::vector<Vec3> PelletDirections(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed);

  static constexpr float kInteractionReach = 3;

 private:
  enum class Told { Hit, Test };
  bool CastPellets(const ShotCast& shot, Told told, bool nearestOnly);
  bool SweepHits(const OverlapCast& sweep, bool tell);
  bool IsOwnBody(SceneObject& obj) const;
  static void Tell(Collider& collider, const DamagePackage& pack, Told told);
  template <class Each>
  void InteractionRay(Vec3 origin, Vec3 direction, Each each);
};

}  // namespace norvo
