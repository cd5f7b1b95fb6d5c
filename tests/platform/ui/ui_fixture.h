#pragma once
// A world with an 800 x 600 screen, widgets made by code and a pointer driven through the input
// service, in screen coordinates (y up) as the widgets see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/events.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_service.h"

namespace norvo::testing {

inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

// Writes every pointer event it gets as "<object>.<Event>" (with the button for clicks).
class EventProbe : public Component,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerClickHandler {
 public:
  void note(const std::string& what) { EventLog().push_back(object().name + "." + what); }
  void OnPointerEnter(PointerEventData&) override { note("Enter"); }
  void OnPointerExit(PointerEventData&) override { note("Exit"); }
  void OnPointerDown(PointerEventData& e) override { note("Down(" + std::to_string(e.button) + ")"); }
  void OnPointerUp(PointerEventData& e) override { note("Up(" + std::to_string(e.button) + ")"); }
  void OnPointerClick(PointerEventData& e) override { note("Click(" + std::to_string(e.button) + ")"); }
};

class UIFixture : public ::testing::Test {
 protected:
  static constexpr int kWidth = 800, kHeight = 600;

  UIFixture() {
    EventLog().clear();
    input.InjectScreenSize(kWidth, kHeight);
    scope_.emplace(world);
  }

  World world;
  InputService& input = world.service<InputService>();
  UIService& ui = world.service<UIService>();

  SceneObject* makeCanvas(const std::string& name = "Canvas", int sortOrder = 0) {
    SceneObject* o = world.CreateObject(name);
    o->AddComponent<UICanvas>()->sortOrder = sortOrder;
    return o;
  }
  // A child rectangle anchored at the parent's centre unless changed, with an image.
  SceneObject* widget(SceneObject* parent, const std::string& name, Vec2 position, Vec2 size, bool image = true) {
    SceneObject* o = world.CreateObject(name);
    o->transform().SetParent(&parent->transform(), false);
    UIRect* r = o->AddComponent<UIRect>();
    r->anchoredPosition = position;
    r->sizeDelta = size;
    if (image) o->AddComponent<UIImage>();
    return o;
  }
  static UIRect& rectOf(SceneObject* o) { return *o->GetComponent<UIRect>(); }

  void frame() { world.Tick(0.02f); }
  void pointTo(Vec2 screen) { input.InjectMousePosition({screen.x, static_cast<float>(kHeight) - screen.y}); }
  void press(int button = 0) { input.InjectMouseButton(button, true); }
  void release(int button = 0) { input.InjectMouseButton(button, false); }
  // Moves there, presses and releases, a frame for each.
  void click(Vec2 screen, int button = 0) {
    pointTo(screen);
    frame();
    press(button);
    frame();
    release(button);
    frame();
  }

 private:
  std::optional<World::Scope> scope_;
};

}  // namespace norvo::testing
