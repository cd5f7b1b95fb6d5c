/*
 * Keeps a world's interface state between frames and turns input into handler calls. beginFrame
 * runs the pointer first: a raycast finds the topmost widget, hover changes go out, then each
 * button's press, drag and release, then scrolling. Typed text follows and goes to whichever field
 * holds the focus by then. Objects are remembered as Refs, because a handler may destroy them
 * between two steps. The canvas list that the raycast walks is filled by the canvases themselves
 * as they are enabled and disabled.
 */
#include "platform/ui/ui_service.h"

#include <algorithm>

#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

// The input service is asked for first, so that it is created first and its frame hook runs
// before this one.
UIService::UIService(World& world)
    : WorldService(world), input_(world.service<InputService>()), impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
UIService::~UIService() = default;

// ---- canvases and textures --------------------------------------------------------------

void UIService::registerCanvas(UICanvas& canvas) {
  // Removing first keeps a canvas from being listed twice and moves it to the end, where it wins
  // hits among canvases of equal sortOrder.
  unregisterCanvas(canvas);
  impl_->canvases.emplace_back(&canvas);
}

void UIService::unregisterCanvas(UICanvas& canvas) {
  std::erase_if(impl_->canvases, [&](const Ref<UICanvas>& c) { return !c || c.get() == &canvas; });
}

std::vector<UICanvas*> UIService::canvases() const {
  std::vector<UICanvas*> out;
  for (const auto& c : impl_->canvases)
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c.get());
  std::stable_sort(out.begin(), out.end(), [](UICanvas* a, UICanvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

int UIService::textureId(std::string_view name) {
  if (name.empty()) return 0;
  auto it = impl_->textureIds.find(name);
  if (it != impl_->textureIds.end()) return it->second;
  // 0 means no texture and 1 is the font atlas, so the first name gets 2 and sits at index 0.
  const int id = static_cast<int>(impl_->textureNames.size()) + 2;
  impl_->textureNames.emplace_back(name);
  impl_->textureIds.emplace(std::string(name), id);
  return id;
}

// The pointer leads into a vector, so it may dangle after textureId adds another name.
const std::string* UIService::textureName(int id) const {
  const auto index = static_cast<size_t>(id - 2);
  return id >= 2 && index < impl_->textureNames.size() ? &impl_->textureNames[index] : nullptr;
}

// ---- focus ------------------------------------------------------------------------------

UIInputField* UIService::focusedField() const { return impl_->focused.get(); }

void UIService::SetFocusedField(UIInputField* field) {
  UIInputField* previous = impl_->focused.get();
  if (previous == field) return;
  // Replaced before the old field is told, so code run by DeactivateInputField already sees the
  // new focus.
  impl_->focused = Ref<UIInputField>(field);
  if (field) {
    // Taking the focus for a widget ends any immediate-mode focus; passing null leaves that alone.
    impl_->gui.focus.clear();
    impl_->gui.focusNamed = false;
  }
  if (previous) previous->DeactivateInputField();
}

SceneObject* UIService::objectUnderPointer() const { return impl_->hovered.get(); }

// ---- pointer events ---------------------------------------------------------------------

namespace {
template <class H>
bool hasHandler(const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return true;
  return false;
}

// The first object from `o` upward with a handler of kind H.
template <class H>
SceneObject* findHandler(SceneObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
    if (hasHandler<H>(t->object())) return &t->object();
  return nullptr;
}

// Every handler of kind H on the object; the list is copied as a handler may add components.
template <class H, class F>
void deliver(SceneObject* o, F&& call) {
  if (!o) return;
  // The copied shared_ptrs also keep each component alive during its call, and one that an earlier
  // handler disabled is skipped.
  const std::vector<std::shared_ptr<Component>> components = o->components();
  for (const auto& c : components)
    if (c->isActiveAndEnabled())
      if (auto* h = dynamic_cast<H*>(c.get())) call(*h);
}

std::vector<Ref<SceneObject>> chainOf(SceneObject* hit) {
  std::vector<Ref<SceneObject>> out;
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) out.push_back(t->object().ref());
  return out;
}

bool inChain(const std::vector<Ref<SceneObject>>& chain, SceneObject* o) {
  for (const auto& r : chain)
    if (r.get() == o) return true;
  return false;
}
}  // namespace

void UIService::processPointer() {
  Impl& d = *impl_;
  const bool locked = input_.cursorLocked();
  const Vec2 position = input_.mousePosition();
  SceneObject* hit = nullptr;
  // A locked cursor points at nothing, so widgets hovered until now get their exit.
  if (!locked)
    if (auto under = RaycastAll(position); !under.empty()) hit = under.front();
  d.hovered = hit ? hit->ref() : Ref<SceneObject>();

  PointerEventData base;
  base.position = position;
  base.delta = input_.mouseDelta();
  base.pointerEnter = d.hovered;

  // Exits from the leaf up, then enters from the root down.
  const auto chain = chainOf(hit);
  // Only differences are sent: going from A/B/C to A/B/D exits C and enters D, while A and B hear
  // nothing.
  for (const auto& old : d.hoveredChain)
    if (SceneObject* o = old.get(); o && !inChain(chain, o)) {
      PointerEventData e = base;
      deliver<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.OnPointerExit(e); });
    }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (SceneObject* o = it->get(); o && !inChain(d.hoveredChain, o)) {
      PointerEventData e = base;
      deliver<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
    }
  d.hoveredChain = chain;

  for (int b = 0; b < 3; ++b) {
    Impl::Press& p = d.presses[b];
    // Built at the time of each call, as dragging and the targets change along the way.
    auto event = [&] {
      PointerEventData e = base;
      e.button = b;
      e.pressPosition = p.position;
      e.dragging = p.dragging;
      e.pointerPress = p.downTarget;
      e.pointerDrag = p.dragTarget;
      return e;
    };
    auto press = [&] {
      p = {};
      p.active = true;
      p.eligibleForClick = true;
      p.position = position;
      // GUI space has y down: on a screen 600 high, y 450 becomes 150.
      d.gui.pressPosition[b] = {position.x, static_cast<float>(input_.screenHeight()) - position.y};
      if (b == 0) {
        // A press outside the focused field ends its edit.
        UIInputField* focused = d.focused.get();
        // Runs before OnPointerDown, so a handler can still give the focus to another field.
        if (focused && !(hit && hit->GetComponentInParent<UIInputField>() == focused)) SetFocusedField(nullptr);
      }
      SceneObject* down = findHandler<PointerDownHandler>(hit);
      p.downTarget = down ? down->ref() : Ref<SceneObject>();
      SceneObject* click = findHandler<PointerClickHandler>(hit);
      p.clickTarget = click ? click->ref() : Ref<SceneObject>();
      SceneObject* drag = findHandler<DragHandler>(hit);
      if (!drag) drag = findHandler<BeginDragHandler>(hit);
      p.dragTarget = drag ? drag->ref() : Ref<SceneObject>();
      PointerEventData e = event();
      deliver<PointerDownHandler>(down, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    };
    auto move = [&] {
      SceneObject* drag = p.dragTarget.get();
      if (!drag) return;
      bool began = false;
      // Measured from the press position, not per frame, so slow movement adds up; once it counts
      // as a drag, the release no longer clicks.
      if (!p.dragging && (position - p.position).magnitude() >= dragThreshold) {
        p.dragging = true;
        p.eligibleForClick = false;
        began = true;
        PointerEventData e = event();
        deliver<BeginDragHandler>(drag, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
      }
      // The frame that begins the drag also gets an OnDrag; later ones need movement.
      if (p.dragging && (began || base.delta.sqrMagnitude() > 0)) {
        PointerEventData e = event();
        deliver<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(e); });
      }
    };
    auto release = [&](bool dropAllowed) {
      PointerEventData e = event();
      deliver<PointerUpHandler>(p.downTarget.get(), [&](PointerUpHandler& h) { h.OnPointerUp(e); });
      // A click needs the release to lead up to the same object: pressing on a button's label and
      // releasing on its icon still clicks.
      if (p.eligibleForClick && p.clickTarget && findHandler<PointerClickHandler>(hit) == p.clickTarget.get())
        deliver<PointerClickHandler>(p.clickTarget.get(), [&](PointerClickHandler& h) { h.OnPointerClick(e); });
      if (p.dragging) {
        if (dropAllowed) deliver<DropHandler>(findHandler<DropHandler>(hit), [&](DropHandler& h) { h.OnDrop(e); });
        deliver<EndDragHandler>(p.dragTarget.get(), [&](EndDragHandler& h) { h.OnEndDrag(e); });
      }
      p = {};
    };

    if (locked) {
      if (p.active) {
        p.eligibleForClick = false;
        // Locking the cursor cancels the press: up and end-drag handlers still run, but no click
        // and no drop.
        release(false);
      }
      continue;
    }
    const bool down = input_.GetMouseButtonDown(b), up = input_.GetMouseButtonUp(b);
    // All three together mean the old press ended before the new one began. Down and up without
    // the button held is a whole press inside one frame, handled below as press, move, release.
    if (down && up && input_.GetMouseButton(b)) {
      // Released and pressed again between two frames.
      if (p.active) release(true);
      press();
      continue;
    }
    if (down) press();
    // Before the release, so movement past the threshold in the last frame makes a drag instead of
    // a click.
    if (p.active) move();
    if (up && p.active) release(true);
  }

  if (const Vec2 scroll = input_.mouseScrollDelta(); !locked && scroll.sqrMagnitude() > 0) {
    PointerEventData e = base;
    e.scrollDelta = scroll;
    deliver<ScrollHandler>(findHandler<ScrollHandler>(hit), [&](ScrollHandler& h) { h.OnScroll(e); });
  }
}

void UIService::beginFrame() {
  processPointer();
  if (UIInputField* field = impl_->focused.get(); field && field->isActiveAndEnabled())
    field->ProcessTyping(input_.typed());
}

}  // namespace norvo
