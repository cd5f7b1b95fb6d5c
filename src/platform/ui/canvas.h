#pragma once
// The root of a tree of widgets. A canvas with no rectangle above it covers the screen: its
// size is the screen size divided by its scale, which is either `scaleFactor` or, with a
// reference resolution, the factor that fits that resolution to the screen (matching the
// width, the height or a blend of the two in log space). Canvases draw in ascending
// `sortOrder` (then in the order they were enabled); a canvas inside another one is an
// ordinary rectangle of it.
#include "platform/ui/ui_rect.h"

namespace norvo {

class UICanvas : public UIRect {
 public:
  int sortOrder = 0;
  Vec2 referenceResolution;        // (0, 0): one canvas unit is `scaleFactor` pixels
  float matchWidthOrHeight = 0;    // 0 matches the width, 1 the height
  float scaleFactor = 1;

  bool isRootCanvas() const { return parentRect() == nullptr; }
  float currentScale() const;      // screen pixels per canvas unit

  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool screenDriven(Vec2& size, Affine2& toScreen) const override;
};

// Fades a subtree and can take it out of the pointer's reach.
class UICanvasGroup : public Component {
 public:
  float alpha = 1;             // multiplies every colour below
  bool interactable = true;    // buttons and input fields below ignore the pointer when false
  bool blocksRaycasts = true;  // false: nothing below is hit by the pointer
};

// Clips the descendants of its object (drawing and pointer hits) to its rectangle's box.
class UIMask : public Component {};

// Whether every group above `object` (itself included) lets it be used.
bool IsInteractableInGroups(const SceneObject& object);

}  // namespace norvo
