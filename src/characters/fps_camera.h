#pragma once
// The first-person head of a character: it holds the main camera, the first-person item and the
// ray origin of the use and look rays and of shots. In third person it pulls the main camera back
// over a shoulder and turns the ray origin toward what the camera looks at, so shots go where the
// crosshair points; it sways the held item with the turning of the body and the head, and tells
// the character "OnViewChanged" when the view changes between first and third person.
#include <cstdint>

#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class Camera;

class FPSCamera : public Component {
 public:
  Vec3 ThirdViewOffset{1, -2, -4};  // main camera position in third person, before side and zoom
  Vec3 FreeViewOffset{0, 0, -10};
  float ThirdViewZoomMult = 1;
  int ThirdViewInvert = 1;          // +1 over the right shoulder, -1 over the left
  Ref<Camera> MainCamera;
  Ref<Transform> FPSItemView;       // holds the first-person item; without it the head does nothing
  Ref<Transform> RayPointer;        // origin and direction of use and look rays and of shots
  float HorizonSway = 0.4f;
  float VerticalSway = 0.4f;
  Vec3 aimOffset;                   // item offset while aiming; no sway while it is set
  bool IsThirdView = false;
  bool IsFreeView = false;
  bool zooming = false;
  bool hideWhenScoping = false;     // a scope shows the first-person view even in third person
  Vec3 swayOffset;
  Vec3 positionTmpOffset;           // the item holder's resting position, taken at start
  Vec3 rootDirTmp;                  // last frame's body forward
  Vec3 fpsDirTmp;                   // last frame's head forward
  float rootDirHDot = 0;
  float rootDirVDot = 0;
  Vec3 rootDifPos;                  // no game logic reads it
  bool isThirdViewTmp = false;      // last frame's IsThirdView

  void Start() override;
  void Update() override;

  void Aim(Vec3 offset) { aimOffset = offset; }

 private:
  bool ShowsFirstPerson() const { return (!IsThirdView && !IsFreeView) || (zooming && hideWhenScoping); }
  void PullCameraBack(Vec3 target);
  void AimRayAtCrosshair();
  void Sway(Transform& item);
};

}  // namespace norvo
