#include "vehicles/wheel_alignment.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"

namespace norvo {

NORVO_COMPONENT(WheelAlignment, Component) {
  type.fields<&Self::CorrespondingCollider, &Self::SlipPrefab, &Self::RotationValue>();
}

namespace {
constexpr float kSkidSlip = 10;
// A skid mark fades after this many seconds, so that a long slide does not pile up objects.
constexpr float kSkidMarkLifetime = 10;
// Where a ray down from the centre meets the first thing outside the car, within `reach`.
std::optional<Vec3> GroundBelow(Transform& axle, Vec3 centre, Vec3 up, float reach) {
  World::Scope scope(axle.object().world());
  std::vector<RaycastHit> hits = Physics::RaycastAll(centre, -up, reach, physics::kDefaultRaycastLayers, false);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  const Transform& car = axle.root();
  for (const RaycastHit& h : hits)
    if (h.transform && &h.transform->root() != &car) return h.point;
  return std::nullopt;
}

}  // namespace

void WheelAlignment::Update() {
  const WheelCollider* wheel = CorrespondingCollider.get();
  if (!wheel) return;
  Transform& axle = wheel->transform();
  const Vec3 centre = axle.TransformPoint(wheel->center);
  const Vec3 up = axle.up();
  // A resting car's wheels stand where the step's suspension rays, cast from that very pose,
  // found the ground: a ray of its own each frame would find the same.
  WheelHit hit;
  const bool grounded = wheel->GetGroundHit(hit);
  const Rigidbody* body = wheel->attachedRigidbody();
  const std::optional<Vec3> ground = body && body->IsSleeping()
                                         ? (grounded ? std::optional<Vec3>(hit.point) : std::nullopt)
                                         : GroundBelow(axle, centre, up, wheel->suspensionDistance + wheel->radius);
  transform().setPosition(ground ? *ground + up * wheel->radius : centre - up * wheel->suspensionDistance);
  transform().setRotation(axle.rotation() * Quat::Euler(RotationValue, wheel->steerAngle, 0));
  RotationValue = std::fmod(RotationValue + wheel->rpm() * 6 * world().time.deltaTime, 360.0f);

  if (SceneObject* mark = SlipPrefab.get(); mark && grounded && std::fabs(hit.sidewaysSlip) > kSkidSlip)
    world().Destroy(world().Instantiate(*mark, hit.point, axle.rotation()), kSkidMarkLifetime);
}

}  // namespace norvo
