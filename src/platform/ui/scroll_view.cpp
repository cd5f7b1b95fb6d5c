#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"

namespace norvo {

NORVO_COMPONENT(UIScrollView, Component) {
  type.fields<&Self::content, &Self::viewport, &Self::horizontal, &Self::vertical, &Self::scrollSensitivity>();
}

namespace {
// The content's rectangle in the viewport's own space (its box, for a rotated content).
Rect contentInView(const UIRect& content, const UIRect& view) {
  const auto toView = view.localToScreen().inverse();
  return toView ? BoundsOf(*toView * content.localToScreen(), content.rect()) : Rect{};
}

// How far to move content [lo, hi] so that it covers view [vlo, vhi], or starts at the
// view's `start` edge when it is smaller.
float correction(float lo, float hi, float vlo, float vhi, bool startAtHigh) {
  if (hi - lo <= vhi - vlo) return startAtHigh ? vhi - hi : vlo - lo;
  if (lo > vlo) return vlo - lo;
  if (hi < vhi) return vhi - hi;
  return 0;
}
}  // namespace

UIRect* UIScrollView::view() const {
  if (UIRect* v = viewport.get()) return v;
  return GetComponent<UIRect>();
}

void UIScrollView::moveContent(Vec2 delta) {
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  shift(delta);
  clamp();
}

void UIScrollView::shift(Vec2 delta) {
  UIRect* c = content.get();
  UIRect* v = view();
  if (!c || !v) return;
  // The move is measured in the viewport's space; the content is placed in its parent's.
  const Vec2 screenDelta = v->localToScreen().applyVector(delta);
  const UIRect* parent = c->parentRect();
  const auto toParent = (parent ? parent->localToScreen() : Affine2{}).inverse();
  if (toParent) c->anchoredPosition = c->anchoredPosition + toParent->applyVector(screenDelta);
}

void UIScrollView::clamp() {
  UIRect* c = content.get();
  UIRect* v = view();
  if (!c || !v) return;
  const Rect r = contentInView(*c, *v);
  const Rect box = v->rect();
  Vec2 fix;
  if (horizontal || !vertical) fix.x = correction(r.xMin(), r.xMax(), box.xMin(), box.xMax(), false);
  if (vertical) fix.y = correction(r.yMin(), r.yMax(), box.yMin(), box.yMax(), true);
  if (fix.sqrMagnitude() > 0) shift(fix);
}

float UIScrollView::verticalNormalizedPosition() const {
  UIRect* c = content.get();
  UIRect* v = view();
  if (!c || !v) return 1;
  const Rect r = contentInView(*c, *v);
  const Rect box = v->rect();
  const float travel = r.height - box.height;
  if (travel <= 0) return 1;
  return mathf::Clamp01(1 - (r.yMax() - box.yMax()) / travel);
}

void UIScrollView::SetVerticalNormalizedPosition(float value) {
  UIRect* c = content.get();
  UIRect* v = view();
  if (!c || !v) return;
  const Rect r = contentInView(*c, *v);
  const Rect box = v->rect();
  const float travel = r.height - box.height;
  if (travel <= 0) return;
  const float wantedTop = box.yMax() + (1 - mathf::Clamp01(value)) * travel;
  shift({0, wantedTop - r.yMax()});
}

void UIScrollView::LateUpdate() { clamp(); }

// From where the press began, so that the content stays under the pointer.
void UIScrollView::OnBeginDrag(PointerEventData& e) { *lastPointer_ = e.pressPosition; }

void UIScrollView::OnDrag(PointerEventData& e) {
  UIRect* v = view();
  if (!v) return;
  const auto toView = v->localToScreen().inverse();
  if (!toView) return;
  moveContent(toView->applyVector(e.position - *lastPointer_));
  *lastPointer_ = e.position;
}

void UIScrollView::OnScroll(PointerEventData& e) {
  // A turn of the wheel away from the player (y > 0) shows what is above.
  moveContent({-e.scrollDelta.x * scrollSensitivity, -e.scrollDelta.y * scrollSensitivity});
}

}  // namespace norvo
