/*
 * Drives the UI event system with a simulated pointer and compares what the handlers receive, and
 * in what order, with an exact list. A test builds widgets on the shared canvas, attaches probes,
 * moves or presses the pointer and runs a frame so that the input turns into events. The probes
 * append to one log, EventLog(), which a test clears between steps when it wants only the newest
 * events. The last test reads the input axes and buttons instead, since touch controls report
 * there.
 */
#include "ui_fixture.h"

#include "platform/engine/reflect.h"
#include "platform/ui/touch_controls.h"

namespace norvo {
namespace {

using testing::EventLog;
using testing::EventProbe;
using testing::UIFixture;
using V = std::vector<std::string>;

// A drag source and a drop target writing what they get.
class DragProbe : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  void OnBeginDrag(PointerEventData& e) override { EventLog().push_back(object().name + ".BeginDrag"); (void)e; }
  void OnDrag(PointerEventData& e) override {
    // pointerEnter is the object now under the pointer, not the one being dragged, and it is null
    // over empty screen, hence the fallback word.
    EventLog().push_back(object().name + ".Drag over " + (e.pointerEnter ? e.pointerEnter->name : "nothing"));
  }
  void OnEndDrag(PointerEventData&) override { EventLog().push_back(object().name + ".EndDrag"); }
};

// Has the drop handler alone, so an object carrying only this probe logs no enter, exit or press.
class DropProbe : public Component, public DropHandler {
 public:
  void OnDrop(PointerEventData& e) override {
    EventLog().push_back(object().name + ".Drop of " + (e.pointerDrag ? e.pointerDrag->name : "nothing"));
  }
};

NORVO_COMPONENT(DragProbe, Component) {}
NORVO_COMPONENT(DropProbe, Component) {}

class EventsTest : public UIFixture {
 protected:
  // Member initializers run after the UIFixture base is built, so makeCanvas() can already use the
  // fixture here.
  SceneObject* canvas = makeCanvas();
};

TEST_F(EventsTest, EnterExitAndClicksWithTheirButtonNumber) {
  SceneObject* button = widget(canvas, "Button", {0, 0}, {100, 40});
  button->AddComponent<EventProbe>();
  SceneObject* label = widget(button, "Label", {0, 0}, {80, 20});
  label->AddComponent<EventProbe>();
  frame();

  pointTo({400, 300});  // over the label, inside the button
  frame();
  // Enter reaches the parent as well as the child, outermost first, unlike the presses below,
  // which stop at the label.
  EXPECT_EQ(EventLog(), (V{"Button.Enter", "Label.Enter"}));
  EXPECT_EQ(ui.objectUnderPointer(), label);
  EventLog().clear();
  for (int b : {0, 1, 2}) {
    press(b);
    frame();
    release(b);
    frame();
  }
  EXPECT_EQ(EventLog(), (V{"Label.Down(0)", "Label.Up(0)", "Label.Click(0)", "Label.Down(1)", "Label.Up(1)",
                           "Label.Click(1)", "Label.Down(2)", "Label.Up(2)", "Label.Click(2)"}))
      << "the widget hit takes the events it has handlers for";

  EventLog().clear();
  // The label is 80 wide around x = 400, so it spans 360 to 440, and its right edge already counts
  // as outside. The button reaches 450.
  pointTo({440, 300});  // off the label, still on the button
  frame();
  EXPECT_EQ(EventLog(), (V{"Label.Exit"}));
  EventLog().clear();
  pointTo({10, 10});
  frame();
  EXPECT_EQ(EventLog(), (V{"Button.Exit"}));
  EXPECT_EQ(ui.objectUnderPointer(), nullptr);
}

TEST_F(EventsTest, EventsGoUpToTheFirstObjectWithAHandler) {
  SceneObject* button = widget(canvas, "Button", {0, 0}, {100, 40});
  button->AddComponent<EventProbe>();
  widget(button, "Icon", {0, 0}, {20, 20});
  frame();
  // The icon is what the pointer hits, but it has no handler, so its parent button gets the events
  // with button number 1.
  click({400, 300}, 1);
  EXPECT_EQ(EventLog(), (V{"Button.Enter", "Button.Down(1)", "Button.Up(1)", "Button.Click(1)"}));
}

TEST_F(EventsTest, ReleasingElsewhereIsNoClick) {
  SceneObject* a = widget(canvas, "A", {-100, 0}, {50, 50});
  SceneObject* b = widget(canvas, "B", {100, 0}, {50, 50});
  a->AddComponent<EventProbe>();
  b->AddComponent<EventProbe>();
  pointTo({300, 300});
  frame();
  press();
  frame();
  pointTo({500, 300});
  frame();
  release();
  frame();
  // The release goes to A, where the press began, although the pointer is over B by then. B sees
  // no Up, and neither gets a Click.
  EXPECT_EQ(EventLog(), (V{"A.Enter", "A.Down(0)", "A.Exit", "B.Enter", "A.Up(0)"}));
}

TEST_F(EventsTest, DragAndDrop) {
  SceneObject* item = widget(canvas, "Item", {-200, 0}, {50, 50});
  item->AddComponent<DragProbe>();
  item->AddComponent<EventProbe>();
  SceneObject* slot = widget(canvas, "Slot", {200, 0}, {80, 80});
  slot->AddComponent<DropProbe>();
  SceneObject* icon = widget(slot, "SlotIcon", {0, 0}, {40, 40});
  frame();
  pointTo({200, 300});
  frame();
  press();
  frame();
  // Five pixels from the press point, and still on the item, which spans x 175 to 225, so no Exit
  // is logged either.
  pointTo({205, 300});  // under the threshold: no drag yet
  frame();
  EXPECT_EQ(EventLog(), (V{"Item.Enter", "Item.Down(0)"}));
  EventLog().clear();
  pointTo({400, 300});
  frame();
  pointTo({600, 300});
  frame();
  release();
  frame();
  // Passing the threshold sends BeginDrag and the first Drag in the same frame. On release the
  // order is Up, Drop, EndDrag, so the drop target is told while the source's drag is still open.
  EXPECT_EQ(EventLog(), (V{"Item.Exit", "Item.BeginDrag", "Item.Drag over nothing", "Item.Drag over SlotIcon",
                           "Item.Up(0)", "Slot.Drop of Item", "Item.EndDrag"}))
      << "no click after a drag; the drop goes up from the icon to the slot";
  (void)icon;
}

TEST_F(EventsTest, LockingThePointerEndsADragWithoutADrop) {
  SceneObject* item = widget(canvas, "Item", {-200, 0}, {50, 50});
  item->AddComponent<DragProbe>();
  SceneObject* slot = widget(canvas, "Slot", {200, 0}, {80, 80});
  slot->AddComponent<DropProbe>();
  slot->AddComponent<EventProbe>();
  pointTo({200, 300});
  frame();
  press();
  frame();
  pointTo({600, 300});
  frame();
  EventLog().clear();
  input.SetCursorLocked(true);
  frame();
  // The item has no EventProbe, so its own pointer events leave no trace. The slot's Exit comes
  // from the pointer leaving the UI, and a Drop line here would mean the lock was treated as a
  // release.
  EXPECT_EQ(EventLog(), (V{"Slot.Exit", "Item.EndDrag"}));
  release();
  frame();
  EXPECT_EQ(EventLog().size(), 2u) << "nothing more while locked";
  EXPECT_FALSE(ui.IsPointerOverUI());
}

TEST_F(EventsTest, TouchControlsFeedTheNamedAxesAndButtons) {
  SceneObject* stick = widget(canvas, "Stick", {-300, -200}, {120, 120});
  auto* s = stick->AddComponent<TouchStick>();
  SceneObject* knob = widget(stick, "Knob", {0, 0}, {40, 40});
  s->knob = Ref<UIRect>(&rectOf(knob));
  SceneObject* fire = widget(canvas, "Fire", {300, -200}, {80, 80});
  fire->AddComponent<TouchButton>();
  SceneObject* pad = widget(canvas, "Pad", {300, 100}, {200, 200});
  pad->AddComponent<TouchPad>();
  frame();

  // 25 pixels right of the centre reads as 0.5, so full deflection is 50 pixels, the same limit
  // the knob's position shows below.
  pointTo({125, 100});  // the stick's centre is (100, 100)
  frame();
  press();
  frame();
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.5f, 1e-4f);
  EXPECT_NEAR(input.GetAxis("Vertical"), 0, 1e-4f);
  pointTo({100, 300});  // far above: clamped to full
  frame();
  frame();
  EXPECT_NEAR(input.GetAxis("Vertical"), 1, 1e-4f);
  EXPECT_NEAR(rectOf(knob).anchoredPosition.y, 50, 1e-3f);
  release();
  frame();
  // Letting go resets both the axis and the knob to exactly zero, so these checks need no
  // tolerance.
  EXPECT_EQ(input.GetAxis("Vertical"), 0);
  EXPECT_EQ(rectOf(knob).anchoredPosition, (Vec2{0, 0}));

  pointTo({700, 100});
  frame();
  press();
  frame();
  // Down holds in the frame of the press, the held state in the next one, and Up in the frame of
  // the release. The extra frame() between them separates the first two.
  EXPECT_TRUE(input.GetButtonDown("Touch Fire1"));
  frame();
  EXPECT_TRUE(input.GetButton("Touch Fire1"));
  release();
  frame();
  EXPECT_TRUE(input.GetButtonUp("Touch Fire1"));

  pointTo({700, 400});
  frame();
  press();
  frame();
  pointTo({710, 395});
  // The pointer moved by (10, -5), which gives 1.0 and -0.5: a tenth per pixel, with downward
  // motion negative.
  world.Tick(0.02f);
  // The pad reads the motion in its Update; the controller reads it the same frame or the next.
  EXPECT_NEAR(input.GetAxis("Touch X"), 1.0f, 1e-4f);
  EXPECT_NEAR(input.GetAxis("Touch Y"), -0.5f, 1e-4f);
  // The press is still held here, so the zero shows that the pad reports motion per frame, not the
  // distance from where the touch began.
  frame();
  EXPECT_EQ(input.GetAxis("Touch X"), 0) << "no motion, no aim";
}

}  // namespace
}  // namespace norvo
