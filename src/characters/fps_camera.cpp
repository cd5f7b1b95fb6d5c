/*
 * Places the main camera, the held item and the aiming ray each frame to suit the view mode.
 * Update either snaps the camera to the head or pulls it back and re-aims the ray, then reports a
 * change of view, and last lets Sway move the item. Sway compares the current directions with
 * those stored at the end of the previous frame, which Start fills for the first one.
 */
#include "characters/fps_camera.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_service.h"
#include "platform/render/camera.h"

namespace norvo {

NORVO_COMPONENT(FPSCamera, Component) {
  type.fields<&Self::ThirdViewOffset, &Self::FreeViewOffset, &Self::ThirdViewZoomMult, &Self::ThirdViewInvert,
              &Self::MainCamera, &Self::FPSItemView, &Self::RayPointer, &Self::HorizonSway, &Self::VerticalSway,
              &Self::hideWhenScoping>()
      .methods<&Self::Aim>();
}

// Rates, per second, at which the camera, the sway and the held item follow what they aim at.
constexpr float kCameraPullRate = 30;
constexpr float kSwayRate = 10;
constexpr float kItemFollowRate = 5;
// The ray origin turns toward the crosshair's target only when that is roughly ahead of the head.
constexpr float kAimCone = 0.7f;

void FPSCamera::Start() {
  if (Transform* item = FPSItemView.get()) positionTmpOffset = item->localPosition();
  rootDirTmp = transform().root().forward();
  fpsDirTmp = transform().forward();
}

void FPSCamera::Update() {
  Transform* item = FPSItemView.get();
  if (!item) return;
  Camera* camera = MainCamera.get();
  if (ShowsFirstPerson()) {
    if (camera) camera->transform().setLocalPosition(Vec3::zero());
    item->setLocalScale(Vec3::one());
    if (Transform* ray = RayPointer.get()) ray->setRotation(transform().rotation());
  } else {
    AimRayAtCrosshair();
    if (IsThirdView) {
      // With the offset (1, -2, -4), a ThirdViewInvert of -1 and a ThirdViewZoomMult of 0.5 give
      // (-1, -2, -2).
      PullCameraBack({ThirdViewOffset.x * ThirdViewInvert, ThirdViewOffset.y, ThirdViewOffset.z * ThirdViewZoomMult});
      item->setLocalScale(Vec3::zero());
    }
    if (IsFreeView) PullCameraBack({FreeViewOffset.x * ThirdViewInvert, FreeViewOffset.y, FreeViewOffset.z});
  }

  if (IsThirdView != isThirdViewTmp) {
    // The inventory answers by moving the held item between the hand and the first-person holder.
    transform().root().object().SendMessageUpwards("OnViewChanged");
    isThirdViewTmp = IsThirdView;
  }
  Sway(*item);
}

void FPSCamera::PullCameraBack(Vec3 target) {
  Camera* camera = MainCamera.get();
  if (!camera) return;
  Transform& t = camera->transform();
  // At 60 frames a second the step is 30 / 60 = 0.5, so half the remaining way is covered each
  // frame.
  t.setLocalPosition(Lerp(t.localPosition(), target, world().time.deltaTime * kCameraPullRate));
}

void FPSCamera::AimRayAtCrosshair() {
  Camera* camera = MainCamera.get();
  Transform* ray = RayPointer.get();
  if (!camera || !ray) return;
  const Transform& eye = camera->transform();
  Vec3 aim = transform().forward();
  if (auto hit = Physics::Raycast(eye.position(), eye.forward())) aim = (hit->point - ray->position()).normalized();
  // A cosine of 0.7 is about 45 degrees. A target beside or behind the head, such as a wall
  // between it and the camera, leaves the ray as it was.
  if (Dot(aim, transform().forward()) > kAimCone) ray->setRotation(Quat::LookRotation(aim, transform().up()));
}

void FPSCamera::Sway(Transform& item) {
  Transform& root = transform().root();
  float h = 0, v = 0;
  if (aimOffset == Vec3::zero()) {
    // After a turn to the right the old forward lies to the left: 10 degrees in one frame give
    // -0.17 * 0.4, about -0.07.
    h = Dot(root.right().normalized(), rootDirTmp.normalized()) * HorizonSway;
    v = Dot(transform().up().normalized(), fpsDirTmp.normalized()) * VerticalSway;
  }
  const float dt = world().time.deltaTime;
  rootDirHDot = mathf::Lerp(rootDirHDot, h, dt * kSwayRate);
  rootDirVDot = mathf::Lerp(rootDirVDot, v, dt * kSwayRate);
  swayOffset = {rootDirHDot, rootDirVDot, 0};
  item.setLocalPosition(Lerp(item.localPosition(), positionTmpOffset - swayOffset + aimOffset, dt * kItemFollowRate));
  // Stored after use: updated earlier, forward would be at right angles to right and h would be 0.
  rootDirTmp = root.forward();
  fpsDirTmp = transform().forward();
}

}  // namespace norvo
