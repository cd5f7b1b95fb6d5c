#include "vehicles/wheel_alignment.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"

namespace norvo {

NORVO_COMPONENT(WheelAlignment, Component) {
  type.fields<&Self::CorrespondingCollider, &Self::SlipPrefab, &Self::RotationValue>();
}

namespace {
constexpr float kSkidSlip = 10;
// A skid mark fades after this many seconds, so that a long slide does not pile up objects.
constexpr float kSkidMarkLifetime = 10;
}  // namespace

void WheelAlignment::Update() {
  const WheelCollider* wheel = CorrespondingCollider.get();
  if (!wheel) return;
  Transform& axle = wheel->transform();
  const Vec3 centre = axle.TransformPoint(wheel->center);
  const Vec3 up = axle.up();
  World::Scope scope(world());
  std::vector<RaycastHit> hits = Physics::RaycastAll(centre, -up, wheel->suspensionDistance + wheel->radius,
                                                     physics::kDefaultRaycastLayers, false);
  std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  const Transform& car = axle.root();
  auto ground = std::find_if(hits.begin(), hits.end(), [&](const RaycastHit& h) { return h.transform && &h.transform->root() != &car; });
  transform().setPosition(ground != hits.end() ? ground->point + up * wheel->radius
                                               : centre - up * wheel->suspensionDistance);
  transform().setRotation(axle.rotation() * Quat::Euler(RotationValue, wheel->steerAngle, 0));
  RotationValue = std::fmod(RotationValue + wheel->rpm() * 6 * world().time.deltaTime, 360.0f);

  WheelHit hit;
  if (SceneObject* mark = SlipPrefab.get(); mark && wheel->GetGroundHit(hit) && std::fabs(hit.sidewaysSlip) > kSkidSlip)
    world().Destroy(world().Instantiate(*mark, hit.point, axle.rotation()), kSkidMarkLifetime);
}

}  // namespace norvo
