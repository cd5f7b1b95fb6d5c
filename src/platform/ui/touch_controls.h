#pragma once
// The on-screen control package: widgets that feed the input service's named axes and buttons,
// worked by touch or by the mouse pointer alike.
//  - TouchStick: held, the pointer's offset from the stick's pivot over `range` (clamped to the
//    unit circle) drives two axes, "Horizontal" and "Vertical" unless data names others; the
//    knob follows the pointer; on release both go back to 0.
//  - TouchButton: holds a named button ("Touch Fire1" unless data names another) while pressed.
//  - TouchPad: while held, the pointer's motion times `sensitivity` drives two axes ("Touch X",
//    "Touch Y"), like mouse motion drives "Mouse X" and "Mouse Y".
#include <string>

#include "platform/ui/events.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

class TouchStick : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float range = 50;  // canvas units from the pivot to full deflection
  Ref<UIRect> knob;

  Vec2 value() const { return *value_; }

  void Update() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  void follow(Vec2 screenPoint);
  void release();
  PerInstance<bool> held_;
  PerInstance<Vec2> value_;
};

class TouchButton : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  std::string buttonName = "Touch Fire1";

  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  void release();
  PerInstance<bool> held_;
};

class TouchPad : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
  std::string horizontalAxis = "Touch X";
  std::string verticalAxis = "Touch Y";
  float sensitivity = 0.1f;

  void Update() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  void setAxes(Vec2 value);
  void release();
  PerInstance<bool> held_;
};

}  // namespace norvo
