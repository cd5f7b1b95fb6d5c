#include "vehicles/wheel_alignment.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace norvo {

NORVO_COMPONENT(WheelAlignment, Component) {
  type.fields<&Self::CorrespondingCollider, &Self::SlipPrefab, &Self::RotationValue>();
}

namespace {
constexpr float kSkidSlip = 10;
// A skid mark fades after this many seconds, so that a long slide does not pile up objects.
constexpr float kSkidMarkLifetime = 10;
// Where a ray down from the centre meets the first thing outside the car, within `reach`. The
// car's own body, which is all of the car that a ray could meet, is left out of the test
// itself: sorting out its parts' hits costs more than the ground's.
std::optional<Vec3> GroundBelow(const WheelCollider& wheel, Vec3 centre, Vec3 up, float reach) {
  PhysicsService& physics = wheel.world().service<PhysicsService>();
  const Rigidbody* body = wheel.attachedRigidbody();
  std::vector<RaycastHit> hits;
  for (const auto& h : physics.scene().RaycastAll(centre, -up, reach, physics::kDefaultRaycastLayers, false,
                                                  body ? body->id() : physics::BodyId::None))
    hits.push_back(physics.ToHit(h));
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  const Transform& car = wheel.transform().root();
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
  const std::optional<Vec3> ground = GroundBelow(*wheel, centre, up, wheel->suspensionDistance + wheel->radius);
  transform().setPosition(ground ? *ground + up * wheel->radius : centre - up * wheel->suspensionDistance);
  transform().setRotation(axle.rotation() * Quat::Euler(RotationValue, wheel->steerAngle, 0));
  RotationValue = std::fmod(RotationValue + wheel->rpm() * 6 * world().time.deltaTime, 360.0f);

  WheelHit hit;
  if (SceneObject* mark = SlipPrefab.get(); mark && wheel->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > kSkidSlip)
    world().Destroy(world().Instantiate(*mark, hit.point, axle.rotation()), kSkidMarkLifetime);
}

}  // namespace norvo
