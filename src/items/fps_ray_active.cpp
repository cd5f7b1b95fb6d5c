#include "items/fps_ray_active.h"

#include <algorithm>

#include "characters/character_system.h"
#include "items/hit_mark.h"
#include "items/item_data.h"
#include "items/ray_hits.h"
#include "items/shot_spread.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_COMPONENT(FPSRayActive, HitCaster) {
  type.fields<&Self::Sorting, &Self::IgnoreTag, &Self::DestroyerTag>()
      .methods<&Self::ShootRayOnce, &Self::CheckingRay, &Self::ActiveRay, &Self::ActiveLocalRay>();
}

namespace {

constexpr float kShootOnceReach = 100;
constexpr uint8_t kShootOnceDamage = 50;

bool Listed(const std::vector<std::string>& tags, const std::string& tag) {
  return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

}  // namespace

std::vector<Vec3> FPSRayActive::PelletDirections(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  return ShotSpread::Pellets(direction, num, spread, seed);
}

bool FPSRayActive::tagCheck(const SceneObject& obj) const { return !Listed(IgnoreTag, obj.tag); }

bool FPSRayActive::tagDestroyerCheck(const SceneObject& obj) const { return Listed(DestroyerTag, obj.tag); }

// Comparing roots makes any hit box under the same root count as the caster's own body, even when
// the caster is itself a child of that root.
bool FPSRayActive::IsOwnBody(SceneObject& obj) const {
  return &obj == &object() || &obj.transform().root() == &transform().root();
}

void FPSRayActive::Tell(Collider& collider, const DamagePackage& pack, Told told) {
  if (told == Told::Hit) collider.object().SendMessage<&HitMark::OnHit>(pack);
  else collider.object().SendMessage<&HitMark::OnHitTest>(pack);
}

// Returns true when at least one pellet told something. The nearest-only branch uses neither the
// tag and own-body tests nor the penetrate budget, which is counted anew for each pellet in the
// other branch.
bool FPSRayActive::CastPellets(const ShotCast& shot, Told told, bool nearestOnly) {
  World::Scope scope(world());
  // A budget of none would let a pellet pass through everything; one thing is the least it hits.
  const int budget = std::max<int>(shot.penetrate, 1);
  bool hitAny = false;
  for (Vec3 pellet : PelletDirections(shot.direction, shot.num, shot.spread, shot.seed)) {
    auto package = [&](const RaycastHit& hit) {
      DamagePackage pack;
      pack.Position = hit.point;
      pack.Direction = pellet;
      pack.Normal = hit.normal;
      pack.Damage = shot.damage;
      pack.ID = shot.id;
      pack.Team = shot.team;
      return pack;
    };
    if (nearestOnly) {
      std::optional<RaycastHit> hit = Physics::Raycast(shot.origin, pellet, shot.distance);
      if (!hit || !hit->collider) continue;
      Tell(*hit->collider, package(*hit), told);
      hitAny = true;
      continue;
    }
    int counted = 0;
    for (const RaycastHit& hit : RayHitsNearestFirst(shot.origin, pellet, shot.distance)) {
      if (!hit.collider) continue;
      SceneObject& thing = hit.collider->object();
      if (!tagCheck(thing) || IsOwnBody(thing)) continue;
      Tell(*hit.collider, package(hit), told);
      hitAny = true;
      // Only things that were told use up the budget. With the default tags and a penetrate of 3,
      // a pellet that meets the caster's hand, an untagged crate, a wall tagged "scene" and a
      // barrel skips the hand uncounted, counts the crate as 1 and the wall as 2, and stops at the
      // wall by its tag, so the barrel hears nothing.
      if (++counted >= budget || tagDestroyerCheck(thing)) break;
    }
  }
  return hitAny;
}

bool FPSRayActive::ShootRay(const ShotCast& shot) { return CastPellets(shot, Told::Hit, false); }
bool FPSRayActive::ShootRayTest(const ShotCast& shot) { return CastPellets(shot, Told::Test, false); }
bool FPSRayActive::ShootSingleRay(const ShotCast& shot) { return CastPellets(shot, Told::Hit, true); }
bool FPSRayActive::ShootSingleRayTest(const ShotCast& shot) { return CastPellets(shot, Told::Test, true); }

void FPSRayActive::ShootRayOnce(Vec3 origin, Vec3 direction, int id, uint8_t team) {
  World::Scope scope(world());
  std::optional<RaycastHit> hit = Physics::Raycast(origin, direction, kShootOnceReach);
  if (!hit || !hit->collider || &hit->collider->object() == &object()) return;
  DamagePackage pack;
  pack.Position = hit->point;
  pack.Direction = direction;
  pack.Normal = hit->normal;
  pack.Damage = kShootOnceDamage;
  pack.ID = id;
  pack.Team = team;
  Tell(*hit->collider, pack, Told::Hit);
}

// With tell false the same things are selected and the result is the same, but no message is sent
// and nothing is logged.
bool FPSRayActive::SweepHits(const OverlapCast& sweep, bool tell) {
  World::Scope scope(world());
  bool hitAny = false;
  for (Collider* collider : Physics::OverlapSphere(sweep.origin, sweep.distance)) {
    SceneObject& thing = collider->object();
    if (&thing == &object() || &thing.transform().root().object() == &object()) continue;
    if (tell) world().log().Info("Melee hit \"" + thing.transform().root().object().name + "\"");
    const Vec3 toward = (thing.transform().position() - sweep.origin).normalized();
    // With a direction of unit length the product is the cosine of the angle to the thing, so a
    // dot of 0.5 keeps what lies within 60 degrees. The angle is measured to the object's
    // position, not to the nearest point of its collider.
    if (Dot(sweep.direction, toward) < sweep.dot) continue;
    hitAny = true;
    if (!tell) continue;
    DamagePackage pack;
    pack.Position = thing.transform().position();
    pack.Direction = sweep.direction;
    pack.Normal = toward;
    pack.Damage = sweep.damage;
    pack.ID = sweep.id;
    pack.Team = sweep.team;
    Tell(*collider, pack, Told::Hit);
  }
  return hitAny;
}

bool FPSRayActive::Overlap(const OverlapCast& sweep) { return SweepHits(sweep, true); }
bool FPSRayActive::OverlapTest(const OverlapCast& sweep) { return SweepHits(sweep, false); }

// Calls `each` once per hit, with no tag or own-body test and in the order RaycastAll returns, so
// an object met through two of its colliders is called twice.
template <class Each>
void FPSRayActive::InteractionRay(Vec3 origin, Vec3 direction, Each each) {
  World::Scope scope(world());
  for (const RaycastHit& hit : Physics::RaycastAll(origin, direction, kInteractionReach))
    if (hit.collider) each(hit.collider->object());
}

void FPSRayActive::CheckingRay(Vec3 origin, Vec3 direction) {
  InteractionRay(origin, direction, [](SceneObject& thing) { thing.SendMessage("GetInfo"); });
}

void FPSRayActive::ActiveRay(Vec3 origin, Vec3 direction) {
  // The character is looked up on the caster's own object and goes along as the message's
  // argument, naming who does the taking.
  Ref<CharacterSystem> me(GetComponent<CharacterSystem>());
  InteractionRay(origin, direction, [&](SceneObject& thing) { thing.SendMessage<&ItemData::Pickup>(me); });
}

void FPSRayActive::ActiveLocalRay(Vec3 origin, Vec3 direction) {
  Ref<CharacterSystem> me(GetComponent<CharacterSystem>());
  // For an interaction that stays on this machine.
  InteractionRay(origin, direction,
                 [&](SceneObject& thing) { thing.SendMessage("PickupLocal", {std::any(me)}); });
}

}  // namespace norvo
