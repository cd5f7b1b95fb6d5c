#pragma once
// Cameras: a perspective view from an object's position and rotation (+Z forward), with the
// conversions between world, viewport (0..1 from the bottom-left corner) and screen (pixels from
// the bottom-left corner) points. The main camera is the first enabled camera tagged
// "MainCamera" on an active object, in creation order. The screen size is the input service's.
// Cameras exist headless too, where they convert points but draw nothing.
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/color.h"
#include "platform/math/matrix.h"

namespace norvo {

class World;

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth };

class Camera : public Component {
 public:
  float fieldOfView = 60;         // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;                // cameras draw from low to high depth
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

  void CheckData(DataContext& data) const;  // a field of view and planes that show something

  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;
  Mat4 worldToCameraMatrix() const;  // scale of the object ignored
  Mat4 projectionMatrix() const;

  // x, y in the viewport; z = distance in front of the camera along its forward (negative behind).
  Vec3 WorldToViewportPoint(Vec3 position) const;
  // z = distance in front of the camera.
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  Vec3 WorldToScreenPoint(Vec3 position) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the point, away from the camera.
  Ray ViewportPointToRay(Vec3 viewport) const;
  Ray ScreenPointToRay(Vec3 screen) const;

  static Camera* main(World& world);
  static Camera* main();  // of the current world
  // Enabled cameras on active objects, ordered by depth (creation order among equals).
  static std::vector<Camera*> allCameras(World& world);

  void Awake() override;
  void OnDestroy() override;

 private:
  float tanHalfFov() const;
};

}  // namespace norvo
