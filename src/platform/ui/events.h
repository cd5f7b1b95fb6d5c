#pragma once
// Pointer events of the retained widgets. A component receives an event by implementing the
// matching handler interface; the event goes to the components of the first object, from the
// widget hit upward through its parents, that has a handler for it (enter and exit go to
// every object the pointer comes into or leaves, the widget hit and its parents).
//
// The pointer is the mouse: button 0 left, 1 right, 2 middle. A press delivers down on press,
// up on release and click on release over the same object, unless the pointer was dragged:
// moving `dragThreshold` pixels with a button held begins a drag of the nearest drag handler,
// which then gets drag on every move and end drag on release, after drop has gone to the
// drop handler under the pointer. While the pointer is locked it is over nothing: hovered
// widgets get exit and a drag ends without a drop.
#include "platform/engine/ref.h"
#include "platform/math/vector.h"

namespace norvo {

class SceneObject;

struct PointerEventData {
  int button = 0;
  Vec2 position;                  // screen pixels, y up
  Vec2 delta;                     // the pointer's motion this frame
  Vec2 pressPosition;             // where the button went down
  Vec2 scrollDelta;
  bool dragging = false;
  Ref<SceneObject> pointerEnter;  // the topmost widget under the pointer
  Ref<SceneObject> pointerPress;  // the object that took the press
  Ref<SceneObject> pointerDrag;   // the object being dragged
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& event) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& event) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& event) = 0;
};
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& event) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& event) = 0;
};
class BeginDragHandler {
 public:
  virtual ~BeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& event) = 0;
};
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void OnDrag(PointerEventData& event) = 0;
};
class EndDragHandler {
 public:
  virtual ~EndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& event) = 0;
};
class DropHandler {
 public:
  virtual ~DropHandler() = default;
  virtual void OnDrop(PointerEventData& event) = 0;
};
class ScrollHandler {
 public:
  virtual ~ScrollHandler() = default;
  virtual void OnScroll(PointerEventData& event) = 0;
};

}  // namespace norvo
