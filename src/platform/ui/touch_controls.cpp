/*
 * Turns pointer presses on widgets into virtual axes and buttons of the input service. A press
 * with button 0 on an interactable widget sets held_; while it is set, the stick and the pad write
 * their axes in each Update, whereas the button writes only on press and release. Release and
 * disabling both end the hold and reset the input, so no axis or button stays stuck when a widget
 * vanishes under the finger.
 */
#include "platform/ui/touch_controls.h"

#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"

namespace norvo {

NORVO_COMPONENT(TouchStick, Component) {
  type.fields<&Self::horizontalAxis, &Self::verticalAxis, &Self::range, &Self::knob>();
}
NORVO_COMPONENT(TouchButton, Component) { type.fields<&Self::buttonName>(); }
NORVO_COMPONENT(TouchPad, Component) {
  type.fields<&Self::horizontalAxis, &Self::verticalAxis, &Self::sensitivity>();
}

// ---- stick ------------------------------------------------------------------------------

void TouchStick::follow(Vec2 screenPoint) {
  UIRect* rect = GetComponent<UIRect>();
  // A range of zero or less would make the division below meaningless.
  if (!rect || range <= 0) return;
  const auto local = rect->ScreenToLocalPoint(screenPoint);
  if (!local) return;
  Vec2 v = *local / range;
  // Only longer vectors are shortened, so small deflections stay analogue. With range 50, an
  // offset of (30, 40) gives (0.6, 0.8), while (100, 0) gives (2, 0) and is cut to (1, 0).
  if (v.magnitude() > 1) v = v.normalized();
  *value_ = v;
  InputService& input = world().service<InputService>();
  input.SetVirtualAxis(horizontalAxis, v.x);
  input.SetVirtualAxis(verticalAxis, v.y);
  // Uses the limited value, so the knob stops at `range` from its anchor even when the pointer
  // goes further.
  if (UIRect* k = knob.get()) k->anchoredPosition = v * range;
}

void TouchStick::release() {
  // Called for both pointer up and disabling; a stick that is not held must not zero axes that
  // something else may be driving.
  if (!*held_) return;
  *held_ = false;
  *value_ = {};
  InputService& input = world().service<InputService>();
  input.SetVirtualAxis(horizontalAxis, 0);
  input.SetVirtualAxis(verticalAxis, 0);
  if (UIRect* k = knob.get()) k->anchoredPosition = {};
}

void TouchStick::Update() {
  // Polled, as the stick handles only press and release events and would otherwise miss the
  // movement between them.
  if (*held_) follow(world().service<InputService>().mousePosition());
}

void TouchStick::OnDisable() { release(); }

void TouchStick::OnPointerDown(PointerEventData& e) {
  if (e.button != 0 || !IsInteractableInGroups(object())) return;
  *held_ = true;
  follow(e.position);
}

void TouchStick::OnPointerUp(PointerEventData& e) {
  if (e.button == 0) release();
}

// ---- button -----------------------------------------------------------------------------

void TouchButton::OnDisable() { release(); }

void TouchButton::release() {
  if (!*held_) return;
  *held_ = false;
  world().service<InputService>().SetVirtualButton(buttonName, false);
}

void TouchButton::OnPointerDown(PointerEventData& e) {
  if (e.button != 0 || !IsInteractableInGroups(object())) return;
  *held_ = true;
  world().service<InputService>().SetVirtualButton(buttonName, true);
}

void TouchButton::OnPointerUp(PointerEventData& e) {
  if (e.button == 0) release();
}

// ---- pad --------------------------------------------------------------------------------

void TouchPad::setAxes(Vec2 value) {
  InputService& input = world().service<InputService>();
  input.SetVirtualAxis(horizontalAxis, value.x);
  input.SetVirtualAxis(verticalAxis, value.y);
}

void TouchPad::Update() {
  // Overwrites the axes with this frame's motion instead of adding to them, so a pointer at rest
  // gives 0.
  if (*held_) setAxes(world().service<InputService>().mouseDelta() * sensitivity);
}

void TouchPad::OnDisable() { release(); }

void TouchPad::release() {
  *held_ = false;
  setAxes({});
}

void TouchPad::OnPointerDown(PointerEventData& e) {
  if (e.button == 0 && IsInteractableInGroups(object())) *held_ = true;
}

void TouchPad::OnPointerUp(PointerEventData& e) {
  if (e.button == 0) release();
}

}  // namespace norvo
