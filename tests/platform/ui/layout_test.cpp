/*
 * Checks where UI rectangles end up on screen and which widgets a point hits. The tests set
 * anchors, pivots, scales or canvas settings and then read positions back directly, without
 * running a frame, so the accessors have to work from the current values. Unless a test changes
 * it, the screen is 800 x 600 with y upwards, and a new widget is anchored and pivoted at its
 * parent's centre, which puts a child of the canvas at (400, 300) plus its offset.
 */
#include "ui_fixture.h"

namespace norvo {
namespace {

using testing::UIFixture;

class LayoutTest : public UIFixture {};

// The tolerance absorbs float rounding, and the label tells which case of a table or which step
// failed.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

// One case of the placement table: the inputs given to a rectangle and the screen rectangle they
// must produce, as lower-left corner and size.
struct Placement {
  const char* what;
  Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
  Rect screen;  // inside a 400 x 300 panel whose lower-left corner is at (100, 50)
};

TEST_F(LayoutTest, AnchorsPivotPositionAndSizePlaceTheRectangle) {
  // The anchors pick a region of the parent, sizeDelta is added to that region's size, and the
  // pivot is the point of the rectangle that position moves. In the last case the pivot sits at
  // the panel's centre (300, 200), so the corner is 300 - 0.25 * 40 = 290 and 200 - 0.75 * 40 =
  // 170.
  const Placement table[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {250, 175, 100, 50}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {100, 20}, {105, 325, 100, 20}},
      {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {110, 60, 380, 280}},
      {"a top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 40}, {100, 300, 400, 40}},
      {"bottom-right corner", {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 50}, {440, 60, 50, 50}},
      {"pivot off centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {40, 40}, {290, 170, 40, 40}},
  };
  SceneObject* canvas = makeCanvas();
  SceneObject* panel = widget(canvas, "Panel", {0, 0}, {400, 300});
  UIRect& p = rectOf(panel);
  // With anchors and pivot at zero, the position below is the panel's lower-left corner measured
  // from the canvas's own corner.
  p.anchorMin = p.anchorMax = p.pivot = {0, 0};
  p.anchoredPosition = {100, 50};
  for (const Placement& c : table) {
    SceneObject* o = widget(panel, c.what, c.position, c.sizeDelta);
    UIRect& r = rectOf(o);
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    expectRect(r.screenBounds(), c.screen, c.what);
    // The layout pass agrees with the accessors.
    for (const UINode& n : ui.Layout(*canvas->GetComponent<UICanvas>()))
      if (n.object == o) expectRect(BoundsOf(n.toScreen, n.localRect), c.screen, std::string(c.what) + " (layout)");
  }
}

TEST_F(LayoutTest, SizeChangesKeepTheAnchors) {
  SceneObject* canvas = makeCanvas();
  SceneObject* bar = widget(canvas, "Bar", {0, 0}, {-100, 20});
  UIRect& r = rectOf(bar);
  r.anchorMin = {0, 0.5f};
  r.anchorMax = {1, 0.5f};
  EXPECT_EQ(r.size(), (Vec2{700, 20}));
  r.SetWidth(350);
  // The anchors span the full 800 pixels, so a width of 350 is stored as 350 - 800 = -450.
  // Vertically they meet in one line, and there the delta is the height itself.
  EXPECT_EQ(r.sizeDelta, (Vec2{-450, 20}));
  r.SetHeight(64);
  EXPECT_EQ(r.size(), (Vec2{350, 64}));
}

TEST_F(LayoutTest, ScaleAndRollTurnAboutThePivot) {
  SceneObject* canvas = makeCanvas();
  SceneObject* map = widget(canvas, "Map", {0, 0}, {200, 100});
  map->transform().setLocalScale({2, 2, 1});
  SceneObject* marker = widget(map, "Marker", {50, 0}, {10, 10});
  // The marker sits 50 to the right in the map's units, which is 100 pixels at scale 2, so 400 +
  // 100 = 500.
  EXPECT_EQ(rectOf(marker).screenPosition(), (Vec2{500, 300})) << "the parent's scale doubles the offset";
  expectRect(rectOf(map).screenBounds(), {200, 200, 400, 200}, "scaled map");

  map->transform().setLocalScale({1, 1, 1});
  map->transform().setLocalEulerAngles({0, 0, 90});
  const Vec2 turned = rectOf(marker).screenPosition();
  EXPECT_NEAR(turned.x, 400, 1e-3f);
  EXPECT_NEAR(std::abs(turned.y - 300), 50, 1e-3f) << "a quarter turn moves +x onto the y axis";
  // Upright, the map covers x 350 to 450 and y 200 to 400. Lying flat it would contain the second
  // point and not the first, so the pair fails if the turn is ignored.
  EXPECT_TRUE(rectOf(map).ContainsScreenPoint({420, 380})) << "the turned map stands upright";
  EXPECT_FALSE(rectOf(map).ContainsScreenPoint({480, 300}));
}

TEST_F(LayoutTest, SetScreenPositionMovesThePivotThere) {
  SceneObject* canvas = makeCanvas();
  SceneObject* panel = widget(canvas, "Panel", {30, -20}, {300, 300});
  panel->transform().setLocalScale({0.5f, 0.5f, 1});
  SceneObject* icon = widget(panel, "Icon", {0, 0}, {20, 20});
  // The panel's centre is at (430, 280) and its scale is a half, so the icon's own offset must
  // become (123 - 430) / 0.5 = -614 across and (456 - 280) / 0.5 = 352 up.
  rectOf(icon).SetScreenPosition({123, 456});
  const Vec2 p = rectOf(icon).screenPosition();
  EXPECT_NEAR(p.x, 123, 1e-3f);
  EXPECT_NEAR(p.y, 456, 1e-3f);
  const auto local = rectOf(panel).ScreenToLocalPoint({123, 456});
  // The conversion returns an optional, so it is checked before it is read.
  ASSERT_TRUE(local);
  EXPECT_NEAR(local->x, rectOf(icon).anchoredPosition.x, 1e-3f);
}

TEST_F(LayoutTest, ACanvasWithAReferenceResolutionScalesWithTheScreen) {
  input.InjectScreenSize(1600, 900);
  SceneObject* canvas = makeCanvas();
  UICanvas& c = *canvas->GetComponent<UICanvas>();
  // Width and height both give a ratio of 2 here, so the match setting does not matter until the
  // screen changes shape below.
  c.referenceResolution = {800, 450};
  EXPECT_FLOAT_EQ(c.currentScale(), 2);
  EXPECT_EQ(c.size(), (Vec2{800, 450}));
  SceneObject* button = widget(canvas, "Button", {100, 0}, {100, 50});
  // The button's centre is at (500, 225) in canvas units, which doubles to (1000, 450). Taking off
  // half of 200 x 100 gives the corner (900, 400).
  expectRect(rectOf(button).screenBounds(), {900, 400, 200, 100}, "scaled button");
  // Matching the height on a wider screen.
  input.InjectScreenSize(1800, 450);
  c.matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(c.currentScale(), 1);
  c.matchWidthOrHeight = 0.5f;
  // The width ratio is 1800 / 800 = 2.25 and the height ratio is 1. Halfway in log space is their
  // geometric mean, 1.5, where a plain average would give 1.625.
  EXPECT_NEAR(c.currentScale(), std::sqrt(2.25f), 1e-4f) << "a blend in log space";
}

TEST_F(LayoutTest, TheTopmostWidgetUnderAPointIsHitFirst) {
  SceneObject* back = makeCanvas("Back", 0);
  SceneObject* front = makeCanvas("Front", 5);
  widget(back, "Backdrop", {0, 0}, {800, 600});
  SceneObject* panel = widget(front, "Panel", {0, 0}, {200, 200});
  SceneObject* a = widget(panel, "A", {0, 0}, {50, 50});
  SceneObject* b = widget(panel, "B", {10, 0}, {50, 50});
  auto names = [&](Vec2 p) {
    std::vector<std::string> out;
    for (SceneObject* o : ui.RaycastAll(p)) out.push_back(o->name);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(names({400, 300}), (V{"B", "A", "Panel", "Backdrop"})) << "later siblings and canvases on top";
  // A and B overlap at the tested point, so only sibling order decides which comes first.
  rectOf(a).SetAsLastSibling();
  EXPECT_EQ(names({400, 300}).front(), "A");

  a->GetComponent<UIImage>()->raycastTarget = false;
  b->SetActive(false);
  EXPECT_EQ(names({400, 300}), (V{"Panel", "Backdrop"}));
  auto* group = panel->AddComponent<UICanvasGroup>();
  // The setting covers the panel and what is under it, so the hit falls through to the other
  // canvas.
  group->blocksRaycasts = false;
  EXPECT_EQ(names({400, 300}), (V{"Backdrop"}));
  front->GetComponent<UICanvas>()->SetEnabled(false);
  EXPECT_EQ(names({10, 10}), (V{"Backdrop"}));
}

TEST_F(LayoutTest, AMaskClipsWhatLiesOutsideIt) {
  SceneObject* canvas = makeCanvas();
  SceneObject* view = widget(canvas, "View", {0, 0}, {100, 100});
  view->AddComponent<UIMask>();
  SceneObject* row = widget(view, "Row", {0, -80}, {100, 100});
  // The view covers y 250 to 350 and the row 170 to 270. They share 250 to 270, so 260 hits the
  // row, while 230 is on the row but outside the mask.
  EXPECT_EQ(ui.RaycastAll({400, 260}).front()->name, "Row");
  EXPECT_EQ(ui.RaycastAll({400, 230}).size(), 0u) << "the part of the row below the view is cut off";
  (void)row;
}

}  // namespace
}  // namespace norvo
