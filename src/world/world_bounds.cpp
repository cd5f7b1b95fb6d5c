#include "world/world_bounds.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "characters/damage_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/replication/network_identity.h"

namespace norvo {

NORVO_COMPONENT(WorldBounds, Component) {
  type.fields<&Self::min, &Self::max, &Self::Margin, &Self::FallDepth, &Self::CheckInterval>()
      .nonNegative<&Self::Margin, &Self::FallDepth, &Self::CheckInterval>()
      .dataCheck<&Self::CheckData>();
}

namespace {
bool Stated(const WorldBounds& b) { return !(b.min == Vec3::zero() && b.max == Vec3::zero()); }

bool Inside(Vec3 p, Vec3 lo, Vec3 hi) {
  return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}

std::string Where(Vec3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
  return text;
}
}  // namespace

void WorldBounds::CheckData(DataContext& data) const {
  if (Stated(*this) && !(min.x < max.x && min.y < max.y && min.z < max.z)) {
    DataContext::At at(data, "max");
    data.fail("the box's max must be above its min on every axis");
  }
}

bool WorldBounds::Box(Vec3& lo, Vec3& hi) const {
  if (Stated(*this)) {
    lo = min;
    hi = max;
    return true;
  }
  constexpr float kFar = std::numeric_limits<float>::max();
  lo = Vec3{kFar, kFar, kFar};
  hi = Vec3{-kFar, -kFar, -kFar};
  bool any = false;
  for (const TerrainCollider* t : world().FindObjectsOfType<TerrainCollider>()) {
    if (t->heights.empty()) continue;  // not filled in yet
    const Vec3 corner = t->transform().position();
    const auto [low, high] = std::minmax_element(t->heights.begin(), t->heights.end());
    lo = Min(lo, Vec3{corner.x, corner.y + *low, corner.z});
    hi = Max(hi, Vec3{corner.x + (t->samplesX - 1) * t->spacingX, corner.y + *high,
                      corner.z + (t->samplesZ - 1) * t->spacingZ});
    any = true;
  }
  if (!any) return false;
  lo = lo - Vec3{Margin, FallDepth, Margin};
  hi = Vec3{hi.x + Margin, kFar, hi.z + Margin};
  return true;
}

void WorldBounds::Update() {
  const double now = world().time.time;
  if (now < *nextCheck_) return;
  *nextCheck_ = now + CheckInterval;
  bringBack();
}

// On the ground below the nearest point a metre more than Margin inside the box's sides (just
// inside the terrain's edge, for a box that follows it); where there is no ground, on the ground at the box's middle;
// with no ground at all, halfway up the box.
Vec3 WorldBounds::placeInside(Vec3 p, Vec3 lo, Vec3 hi) const {
  const float top = std::min(hi.y, lo.y + 2000.0f);
  const Vec3 middle = (lo + hi) / 2;
  const float in = Margin + 1;  // a ray down a terrain's very edge may miss it
  auto inward = [&](float v, float low, float high) {
    return low + in < high - in ? std::clamp(v, low + in, high - in) : (low + high) / 2;
  };
  physics::PhysicsScene& physics = world().service<PhysicsService>().scene();
  for (Vec3 column : {Vec3{inward(p.x, lo.x, hi.x), 0, inward(p.z, lo.z, hi.z)}, middle})
    if (auto ground = physics.FindGround(Vec3{column.x, top, column.z}, top - lo.y))
      return Vec3{column.x, ground->y + 1, column.z};
  return Vec3{middle.x, (lo.y + top) / 2, middle.z};
}

// The server decides for what it replicates; a client leaves those to it.
void WorldBounds::bringBack() {
  Vec3 lo, hi;
  if (!Box(lo, hi)) return;
  auto ours = [](const Component& c) {
    const NetworkIdentity* identity = c.GetComponent<NetworkIdentity>();
    return !identity || identity->isServer() || !identity->isClient();
  };
  for (DamageManager* thing : world().FindObjectsOfType<DamageManager>()) {
    const Vec3 p = thing->transform().position();
    if (!thing->IsAlive || thing->HP == 0 || Inside(p, lo, hi) || !ours(*thing)) continue;
    thing->ApplyDamage(thing->HP, Vec3::down(), -1, 0);
    if (thing->HP == 0) {
      world().log().Info(thing->object().name + " left the world at " + Where(p) + ": it dies");
      continue;
    }
    // Before the match has begun nothing takes damage.
    const Vec3 back = placeInside(p, lo, hi);
    world().log().Info(thing->object().name + " left the world at " + Where(p) + ": put back at " + Where(back));
    thing->transform().setPosition(back);
  }
  // A body of several parts (a dead body's limbs) goes back whole, moved by its root.
  std::vector<Transform*> moved;
  for (Rigidbody* body : world().FindObjectsOfType<Rigidbody>()) {
    const Vec3 p = body->transform().position();
    if (body->isKinematic || Inside(p, lo, hi) || !ours(*body) || body->GetComponent<DamageManager>()) continue;
    Transform& root = body->transform().root();
    if (std::find(moved.begin(), moved.end(), &root) != moved.end()) continue;
    moved.push_back(&root);
    const Vec3 back = placeInside(p, lo, hi);
    world().log().Info(root.object().name + " left the world at " + Where(p) + ": put back at " + Where(back));
    root.setPosition(root.position() + (back - p));
    for (Rigidbody* part : root.object().GetComponentsInChildren<Rigidbody>()) {
      part->setVelocity(Vec3::zero());
      part->setAngularVelocity(Vec3::zero());
    }
  }
}

}  // namespace norvo
