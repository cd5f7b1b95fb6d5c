#pragma once
// Every collider along a ray of the current world, nearest first: the order in which a shot or
// a blast meets things (the physics layer promises no order).
#include <algorithm>
#include <vector>

#include "platform/physics/physics_service.h"

namespace norvo {

inline std::vector<RaycastHit> RayHitsNearestFirst(Vec3 origin, Vec3 direction, float reach) {
  std::vector<RaycastHit> hits = Physics::RaycastAll(origin, direction, reach);
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace norvo
