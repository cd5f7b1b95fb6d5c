// Rectangles, canvases and the frame's layout pass.
#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_service.h"

namespace norvo {

NORVO_COMPONENT(UIRect, Component) {
  type.fields<&Self::anchorMin, &Self::anchorMax, &Self::pivot, &Self::anchoredPosition, &Self::sizeDelta>();
}
NORVO_COMPONENT(UICanvas, UIRect) {
  type.fields<&Self::sortOrder, &Self::referenceResolution, &Self::matchWidthOrHeight, &Self::scaleFactor>();
}
NORVO_COMPONENT(UICanvasGroup, Component) {
  type.fields<&Self::alpha, &Self::interactable, &Self::blocksRaycasts>();
}
// Has no fields: visit only checks for an enabled one and clips the object's children to its
// rectangle.
NORVO_COMPONENT(UIMask, Component) {}

// ---- geometry ---------------------------------------------------------------------------

Rect Rect::Intersect(const Rect& o) const {
  const float x0 = std::max(xMin(), o.xMin()), y0 = std::max(yMin(), o.yMin());
  const float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  // Rectangles that don't meet give size 0 instead of a negative one: x ranges 0 to 10 and 20 to
  // 30 give x 20, width 0.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

std::optional<Affine2> Affine2::inverse() const {
  const float det = m00 * m11 - m01 * m10;
  // A scale of 0 on either axis flattens the plane and leaves no inverse, so callers must handle
  // nullopt.
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  const float i00 = m11 / det, i01 = -m01 / det, i10 = -m10 / det, i11 = m00 / det;
  return Affine2{i00, i01, i10, i11, -(i00 * tx + i01 * ty), -(i10 * tx + i11 * ty)};
}

namespace {
// The widget's local scale and roll as a map of the plane.
Affine2 rotationScale(const Transform& t) {
  const Quat q = t.localRotation();
  const Vec3 s = t.localScale();
  const Vec3 ex = q * Vec3{1, 0, 0}, ey = q * Vec3{0, 1, 0};
  // The columns are the turned and scaled x and y axes with z dropped. A quarter turn with scale
  // (2, 1) gives 0, -1, 2, 0, which takes (1, 0) to (0, 2).
  return {ex.x * s.x, ey.x * s.y, ex.y * s.x, ey.y * s.y, 0, 0};
}

}  // namespace

Rect BoundsOf(const Affine2& m, const Rect& r) {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool first = true;
  // A turned rectangle can have its extremes at any corner, so all four are mapped; first seeds
  // the box so that the origin isn't drawn into it.
  for (Vec2 c : {r.min(), r.max(), Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMin()}}) {
    const Vec2 p = m.apply(c);
    x0 = first ? p.x : std::min(x0, p.x);
    y0 = first ? p.y : std::min(y0, p.y);
    x1 = first ? p.x : std::max(x1, p.x);
    y1 = first ? p.y : std::max(y1, p.y);
    first = false;
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// ---- UIRect -----------------------------------------------------------------------------

Vec2 UIRect::sizeIn(Vec2 parentSize) const {
  // With anchors 0 to 1 in a parent 800 wide, a sizeDelta of -20 gives 780; with equal anchors the
  // size is sizeDelta alone.
  return {parentSize.x * (anchorMax.x - anchorMin.x) + sizeDelta.x,
          parentSize.y * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect UIRect::rectIn(Vec2 parentSize) const {
  const Vec2 s = sizeIn(parentSize);
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Affine2 UIRect::toParent(const Rect& parent) const {
  const Vec2 span{parent.width * (anchorMax.x - anchorMin.x), parent.height * (anchorMax.y - anchorMin.y)};
  const Vec2 boxMin{parent.x + parent.width * anchorMin.x, parent.y + parent.height * anchorMin.y};
  const Vec2 pivotPoint = boxMin + Vec2{span.x * pivot.x, span.y * pivot.y} + anchoredPosition;
  // Scale and roll come first, about the own origin, which is the pivot; the move into the parent
  // follows. In a parent from -400 to 400, anchors 0 to 1 with pivot 0.5 put the pivot at -400 +
  // 400 = 0, plus anchoredPosition.
  return Affine2::Translate(pivotPoint) * rotationScale(transform());
}

// Looks one level up only: an object without a UIRect in between breaks the chain, and the widget
// below it is sized against a zero parent.
UIRect* UIRect::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->object().GetComponent<UIRect>() : nullptr;
}

Vec2 UIRect::parentSize() const {
  const UIRect* p = parentRect();
  return p ? p->size() : Vec2{};
}

Vec2 UIRect::size() const {
  Vec2 s;
  Affine2 m;
  if (screenDriven(s, m)) return s;
  return sizeIn(parentSize());
}

Rect UIRect::rect() const {
  const Vec2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

// Solves sizeIn for sizeDelta: 780 in a stretched parent of 800 stores -20. On a root canvas
// size() stays as it was, since it comes from the screen.
void UIRect::SetSize(Vec2 s) {
  const Vec2 ps = parentSize();
  sizeDelta = {s.x - ps.x * (anchorMax.x - anchorMin.x), s.y - ps.y * (anchorMax.y - anchorMin.y)};
}

void UIRect::SetWidth(float width) { SetSize({width, height()}); }
void UIRect::SetHeight(float height) { SetSize({width(), height}); }

Affine2 UIRect::localToScreen() const {
  Vec2 s;
  Affine2 m;
  if (screenDriven(s, m)) return m;
  const UIRect* p = parentRect();
  if (!p) return toParent(Rect{});
  return p->localToScreen() * toParent(p->rect());
}

Vec2 UIRect::screenPosition() const { return localToScreen().apply({0, 0}); }

void UIRect::SetScreenPosition(Vec2 screenPoint) {
  Vec2 s;
  Affine2 m;
  if (screenDriven(s, m)) return;
  const UIRect* p = parentRect();
  const auto inverse = (p ? p->localToScreen() : Affine2{}).inverse();
  if (!inverse) return;
  const Affine2 placed = toParent(p ? p->rect() : Rect{});
  // anchoredPosition is a plain offset in the parent's space, so adding the gap between the wanted
  // and the current pivot point is enough, whatever the anchors are.
  anchoredPosition = anchoredPosition + (inverse->apply(screenPoint) - Vec2{placed.tx, placed.ty});
}

std::optional<Vec2> UIRect::ScreenToLocalPoint(Vec2 screenPoint) const {
  const auto inverse = localToScreen().inverse();
  if (!inverse) return std::nullopt;
  return inverse->apply(screenPoint);
}

bool UIRect::ContainsScreenPoint(Vec2 screenPoint) const {
  const auto local = ScreenToLocalPoint(screenPoint);
  return local && rect().Contains(*local);
}

Rect UIRect::screenBounds() const { return BoundsOf(localToScreen(), rect()); }

void UIRect::SetAsLastSibling() {
  if (Transform* p = transform().parent()) transform().SetSiblingIndex(p->childCount() - 1);
}

void UIRect::SetAsFirstSibling() {
  if (transform().parent()) transform().SetSiblingIndex(0);
}

UICanvas* UIRect::rootCanvas() const {
  UICanvas* found = nullptr;
  // Keeps climbing after a match, so the outermost canvas wins, and passes through objects without
  // a UIRect.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->object().GetComponent<UICanvas>()) found = c;
  return found;
}

// ---- UICanvas ---------------------------------------------------------------------------

float UICanvas::currentScale() const {
  const InputService& input = world().service<InputService>();
  if (referenceResolution.x > 0 && referenceResolution.y > 0) {
    // Blends the two ratios as powers of two, which gives their weighted geometric mean. A screen
    // of 1600 x 600 on a reference of 800 x 600 gives 1 and 0; a match of 0.5 makes the scale
    // 2^0.5, about 1.41.
    const float w = std::log2(static_cast<float>(input.screenWidth()) / referenceResolution.x);
    const float h = std::log2(static_cast<float>(input.screenHeight()) / referenceResolution.y);
    return std::exp2(mathf::Lerp(w, h, matchWidthOrHeight));
  }
  return scaleFactor > 0 ? scaleFactor : 1;
}

bool UICanvas::screenDriven(Vec2& size, Affine2& toScreen) const {
  if (parentRect()) return false;
  const InputService& input = world().service<InputService>();
  const float s = currentScale();
  size = Vec2{static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())} / s;
  // Shifts in canvas units, then scales to pixels: at 1600 pixels and scale 2 the canvas is 800
  // wide, and pivot 0.5 puts its origin at 400 units, pixel 800.
  toScreen = Affine2::Scale({s, s}) * Affine2::Translate({pivot.x * size.x, pivot.y * size.y});
  return true;
}

void UICanvas::OnEnable() { world().service<UIService>().registerCanvas(*this); }

void UICanvas::OnDisable() {
  if (auto* ui = world().findService<UIService>()) ui->unregisterCanvas(*this);
}

bool IsInteractableInGroups(const SceneObject& object) {
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (UICanvasGroup* g : t->object().GetComponents<UICanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

// ---- the layout pass --------------------------------------------------------------------

namespace {
void applyGroups(const SceneObject& o, UINode& node) {
  for (UICanvasGroup* g : o.GetComponents<UICanvasGroup>())
    if (g->enabled()) {
      node.alpha *= g->alpha;
      node.blocksRaycasts = node.blocksRaycasts && g->blocksRaycasts;
    }
}

// Appends the node before its children, depth first, so out is in drawing order and its reverse is
// topmost first.
void visit(const UINode& node, std::vector<UINode>& out) {
  out.push_back(node);
  UINode child;
  child.clip = node.clip;
  child.clipped = node.clipped;
  if (auto* mask = node.object->GetComponent<UIMask>(); mask && mask->enabled()) {
    // The mask's own widget keeps the outer clip; only what lies under it is narrowed. A turned
    // mask clips to its bounding box on screen.
    const Rect box = BoundsOf(node.toScreen, node.localRect);
    child.clip = node.clipped ? node.clip.Intersect(box) : box;
    child.clipped = true;
  }
  // Copied: a handler may reorder children while a later pass walks them.
  const std::vector<Transform*> children = node.object->transform().children();
  for (Transform* t : children) {
    SceneObject& o = t->object();
    if (!o.activeSelf() || o.destroyed()) continue;
    UIRect* r = o.GetComponent<UIRect>();
    // An object without a UIRect drops out with its whole subtree.
    if (!r) continue;
    UINode n = child;
    n.object = &o;
    n.rect = r;
    n.toScreen = node.toScreen * r->toParent(node.localRect);
    // A nested canvas goes through here as an ordinary rectangle, sized by its parent and not by
    // the screen.
    n.localRect = r->rectIn(node.localRect.size());
    n.alpha = node.alpha;
    n.blocksRaycasts = node.blocksRaycasts;
    applyGroups(o, n);
    visit(n, out);
  }
}

bool hits(const UINode& node, Vec2 p) {
  if (!node.blocksRaycasts || (node.clipped && !node.clip.Contains(p))) return false;
  bool target = false;
  for (UIGraphic* g : node.object->GetComponents<UIGraphic>())
    if (g->raycastTarget && g->isActiveAndEnabled()) target = true;
  if (!target) return false;
  const auto inverse = node.toScreen.inverse();
  return inverse && node.localRect.Contains(inverse->apply(p));
}
}  // namespace

// The nodes hold bare pointers, so they must not outlive the objects; the list is a snapshot,
// built anew on each call. An inactive or disabled canvas gives none.
std::vector<UINode> UIService::Layout(UICanvas& canvas) const {
  std::vector<UINode> out;
  if (!canvas.isActiveAndEnabled()) return out;
  UINode root;
  root.object = &canvas.object();
  root.rect = &canvas;
  root.toScreen = canvas.localToScreen();
  root.localRect = canvas.rect();
  applyGroups(canvas.object(), root);
  visit(root, out);
  return out;
}

std::vector<SceneObject*> UIService::RaycastAll(Vec2 screenPoint) {
  std::vector<SceneObject*> out;
  auto all = canvases();
  // Canvases come in ascending sort order and nodes in drawing order, so walking both backwards
  // puts the topmost widget first.
  for (auto c = all.rbegin(); c != all.rend(); ++c) {
    const auto nodes = Layout(**c);
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n)
      if (hits(*n, screenPoint)) out.push_back(n->object);
  }
  return out;
}

}  // namespace norvo
