#pragma once
// A button: a left click raises onClick while it is interactable (and so are the groups above
// it). Its target graphic (the object's own graphic unless data names one) is tinted by the
// button's state: normal, highlighted under the pointer, pressed, or disabled.
#include "platform/ui/events.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_event.h"

namespace norvo {

class UIButton : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
 public:
  bool interactable = true;
  Ref<UIGraphic> targetGraphic;
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  UIClickEvent onClick;

  bool IsInteractable() const;
  // Raises onClick as a click would.
  void Press();

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void applyTint();
  PerInstance<bool> hovered_;
  PerInstance<bool> pressed_;
};

}  // namespace norvo
