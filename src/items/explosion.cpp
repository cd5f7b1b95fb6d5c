/*
 * Deals one blast from Start, then leaves the object lingering for Duration. Blast gathers the
 * colliders in the sphere, casts a ray toward each, and passes what the rays meet to one local
 * function that pushes bodies and sends the hit message. The set of damaged managers is shared by
 * all rays of the blast.
 */
#include "items/explosion.h"

#include <algorithm>
#include <set>

#include "characters/damage_package.h"
#include "items/hit_mark.h"
#include "items/ray_hits.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(Explosion, DamageBase) {
  type.fields<&Self::IgnoreTeam, &Self::Duration, &Self::Force, &Self::Radius, &Self::Damage, &Self::BlockerTag>()
      .nonNegative<&Self::Duration, &Self::Radius>();
}

namespace {

// Nearer than this, a collider is at the centre: there is no direction to cast toward it.
constexpr float kAtCentre = 1e-4f;

}  // namespace

void Explosion::Start() {
  // Here rather than at creation: whoever leaves the explosion sets its owner just after that.
  Blast();
  world().Destroy(&object(), Duration);
}

bool Explosion::tagDestroyerCheck(const std::string& tag) const {
  return std::find(BlockerTag.begin(), BlockerTag.end(), tag) != BlockerTag.end();
}

void Explosion::Blast() {
  World::Scope scope(world());
  const Vec3 centre = transform().position();
  std::set<const DamageManager*> damaged;
  auto tell = [&](Collider& collider, Vec3 point, Vec3 direction, Vec3 normal) {
    if (Rigidbody* body = collider.attachedRigidbody())
      body->AddExplosionForce(Force, centre, Radius, kUpwardsModifier);
    DamagePackage pack;
    pack.Position = point;
    pack.Direction = direction * Force;
    pack.Normal = normal;
    pack.Damage = Damage;
    pack.ID = OwnerID;
    // The receiver gets the owner's team only when IgnoreTeam is set; otherwise it gets 0.
    pack.Team = IgnoreTeam ? OwnerTeam : 0;
    const HitMark* box = collider.object().GetComponent<HitMark>();
    const DamageManager* thing = box ? box->DamageManage.get() : nullptr;
    // insert reports false for a manager already in the set. If rays touch the head and then the
    // chest of one character, the head box gets OnHit and the chest box OnHitTest. Colliders
    // without a manager get OnHit.
    if (thing && !damaged.insert(thing).second) collider.object().SendMessage<&HitMark::OnHitTest>(pack);
    else collider.object().SendMessage<&HitMark::OnHit>(pack);
  };
  for (Collider* target : Physics::OverlapSphere(centre, Radius)) {
    const Vec3 offset = target->transform().position() - centre;
    const float dist = offset.magnitude();
    // Also keeps the division below away from zero; up stands in for the missing direction.
    if (dist < kAtCentre) {
      tell(*target, centre, Vec3::up(), Vec3::up());
      continue;
    }
    const Vec3 toward = offset / dist;
    // An offset of (3, 0, 4) gives a distance of 5, the direction (0.6, 0, 0.8) and a ray 5.2
    // long.
    for (const RaycastHit& hit : RayHitsNearestFirst(centre, toward, dist + kRayOverreach))
      if (hit.collider) tell(*hit.collider, hit.point, toward, hit.normal);
  }
}

}  // namespace norvo
