#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/render_settings.h"

namespace norvo {

NORVO_ENUM(CameraClearFlags, {{"Skybox", CameraClearFlags::Skybox},
                              {"SolidColor", CameraClearFlags::SolidColor},
                              {"Depth", CameraClearFlags::Depth}});

NORVO_COMPONENT(Camera, Component) {
  type.fields<&Self::fieldOfView, &Self::nearClipPlane, &Self::farClipPlane, &Self::depth, &Self::clearFlags,
              &Self::backgroundColor>()
      .dataCheck<&Self::CheckData>();
}

void Camera::CheckData(DataContext& data) const {
  if (!(fieldOfView > 0 && fieldOfView < 180)) {
    DataContext::At at(data, "fieldOfView");
    data.fail("a field of view is above 0 and below 180 degrees");
  }
  if (!(nearClipPlane > 0)) {
    DataContext::At at(data, "nearClipPlane");
    data.fail("the near plane must be above 0");
  }
  if (!(farClipPlane > nearClipPlane)) {
    DataContext::At at(data, "farClipPlane");
    data.fail("the far plane must be beyond the near plane");
  }
}

namespace {
// Every camera of a world that has woken and not yet been destroyed, in creation order.
struct CameraList {
  std::vector<Ref<Camera>> cameras;
};
}  // namespace

void Camera::Awake() { world().local<CameraList>().cameras.emplace_back(this); }

void Camera::OnDestroy() {
  // Entries whose camera is already gone are dropped in the same pass.
  std::erase_if(world().local<CameraList>().cameras, [&](const Ref<Camera>& r) { return !r || r.get() == this; });
}

Camera* Camera::main(World& world) {
  for (const auto& r : world.local<CameraList>().cameras)
    if (Camera* c = r.get(); c && c->isActiveAndEnabled() && c->object().tag == "MainCamera") return c;
  return nullptr;
}

Camera* Camera::main() {
  World* w = World::Current();
  return w ? main(*w) : nullptr;
}

std::vector<Camera*> Camera::allCameras(World& world) {
  std::vector<Camera*> out;
  for (const auto& r : world.local<CameraList>().cameras)
    if (Camera* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
  // The sort must be stable: cameras of equal depth, 0 by default, would otherwise lose their
  // creation order.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// At least 1, so that aspect and the screen conversions never divide by zero.
int Camera::pixelWidth() const { return std::max(1, world().service<InputService>().screenWidth()); }
int Camera::pixelHeight() const { return std::max(1, world().service<InputService>().screenHeight()); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }
// The clamp matches projectionMatrix; if the two differed, converted points would not line up with
// the drawn picture.
float Camera::tanHalfFov() const { return std::tan(mathf::Clamp(fieldOfView, 1.0f, 179.0f) * mathf::Deg2Rad * 0.5f); }

Mat4 Camera::worldToCameraMatrix() const {
  return Mat4::TRS(transform().position(), transform().rotation(), Vec3::one()).inverse();
}

Mat4 Camera::projectionMatrix() const {
  float far = farClipPlane;
  if (const float chosen = ViewSettings::Of(world()).drawDistance; chosen > nearClipPlane) far = std::min(far, chosen);
  return Mat4::Perspective(mathf::Clamp(fieldOfView, 1.0f, 179.0f), aspect(), nearClipPlane, far);
}

Vec3 Camera::WorldToViewportPoint(Vec3 position) const {
  // Camera space by rotation and position only; scale plays no part, as in worldToCameraMatrix.
  const Vec3 c = transform().rotation().inverse() * (position - transform().position());
  const float t = tanHalfFov();
  // A point on the camera plane has no projection; keep it finite.
  const float z = std::fabs(c.z) < 1e-6f ? (c.z < 0 ? -1e-6f : 1e-6f) : c.z;
  // With a field of view of 60, t is about 0.577, so a point 10 ahead and 5.77 up gives y = 0.5 +
  // 0.5 * 5.77 / 5.77 = 1, the top edge. The z returned is the unadjusted distance.
  return {0.5f + 0.5f * c.x / (z * t * aspect()), 0.5f + 0.5f * c.y / (z * t), c.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
  const float t = tanHalfFov();
  // The offsets grow with v.z, so a z of 0 gives the camera's own position for every x and y.
  const Vec3 c{(2 * v.x - 1) * v.z * t * aspect(), (2 * v.y - 1) * v.z * t, v.z};
  return transform().position() + transform().rotation() * c;
}

Vec3 Camera::WorldToScreenPoint(Vec3 position) const {
  const Vec3 v = WorldToViewportPoint(position);
  return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  return ViewportToWorldPoint({s.x / pixelWidth(), s.y / pixelHeight(), s.z});
}

Ray Camera::ViewportPointToRay(Vec3 v) const {
  const float t = tanHalfFov();
  // The direction is taken at distance 1 and then normalized, so it doesn't depend on the near
  // plane; v.z is ignored.
  const Vec3 local = Vec3{(2 * v.x - 1) * t * aspect(), (2 * v.y - 1) * t, 1}.normalized();
  return {ViewportToWorldPoint({v.x, v.y, nearClipPlane}), transform().rotation() * local};
}

Ray Camera::ScreenPointToRay(Vec3 s) const { return ViewportPointToRay({s.x / pixelWidth(), s.y / pixelHeight(), 0}); }

}  // namespace norvo
