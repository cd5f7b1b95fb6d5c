#pragma once
// A scroll view: dragging it or turning the wheel over it moves `content` inside `viewport`
// (its own rectangle unless data names one), along the axes allowed, and the content is kept
// from leaving the viewport: a content taller than the viewport moves between its top edge and
// its bottom edge lining up with the viewport's; a smaller one stays at the top (or left).
// Put a UIMask on the viewport to clip what lies outside it.
#include "platform/ui/events.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

class UIScrollView : public Component, public BeginDragHandler, public DragHandler, public ScrollHandler {
 public:
  Ref<UIRect> content;
  Ref<UIRect> viewport;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 20;  // canvas units per wheel notch

  // 1 with the content's top at the viewport's top, 0 with the bottoms lined up.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);

  void LateUpdate() override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

 private:
  UIRect* view() const;
  void moveContent(Vec2 delta);  // in the viewport's own space, along the allowed axes, clamped
  void shift(Vec2 delta);
  void clamp();
  PerInstance<Vec2> lastPointer_;
};

}  // namespace norvo
