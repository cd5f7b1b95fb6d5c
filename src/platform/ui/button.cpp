/*
 * Turns pointer events into hover and press flags, a tint and a click event. The handlers recolour
 * at once, and LateUpdate does so again to pick up changes to interactable or the groups above,
 * which come without a pointer event. A left click goes through Press, which checks that the
 * button may be used before it raises onClick.
 */
#include "platform/ui/button.h"

#include "platform/engine/reflect.h"
#include "platform/ui/canvas.h"

namespace norvo {

NORVO_COMPONENT(UIButton, Component) {
  type.fields<&Self::interactable, &Self::targetGraphic, &Self::normalColor, &Self::highlightedColor,
              &Self::pressedColor, &Self::disabledColor, &Self::onClick>()
      .methods<&Self::Press>();
}

bool UIButton::IsInteractable() const { return interactable && IsInteractableInGroups(object()); }

void UIButton::Press() {
  if (isActiveAndEnabled() && IsInteractable()) onClick.Invoke();
}

void UIButton::Awake() {
  GetComponentUnlessSet(targetGraphic);
}

// Disabled wins over pressed, and pressed over hovered, so a button held down under the pointer
// shows pressedColor.
void UIButton::applyTint() {
  UIGraphic* g = targetGraphic.get();
  if (!g) return;
  if (!IsInteractable()) g->SetTint(disabledColor);
  else if (*pressed_) g->SetTint(pressedColor);
  else if (*hovered_) g->SetTint(highlightedColor);
  else g->SetTint(normalColor);
}

void UIButton::LateUpdate() { applyTint(); }

// Both flags are reset so that a button enabled again does not come back looking hovered or
// pressed.
void UIButton::OnDisable() {
  *hovered_ = *pressed_ = false;
  applyTint();
}

void UIButton::OnPointerEnter(PointerEventData&) {
  *hovered_ = true;
  applyTint();
}

void UIButton::OnPointerExit(PointerEventData&) {
  *hovered_ = false;
  applyTint();
}

void UIButton::OnPointerDown(PointerEventData& e) {
  if (e.button != 0) return;
  *pressed_ = true;
  applyTint();
}

void UIButton::OnPointerUp(PointerEventData& e) {
  if (e.button != 0) return;
  *pressed_ = false;
  applyTint();
}

void UIButton::OnPointerClick(PointerEventData& e) {
  if (e.button == 0) Press();
}

}  // namespace norvo
