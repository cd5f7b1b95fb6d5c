// Buttons, input fields and scroll views, made by code and from scene data.
#include "ui_fixture.h"

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_view.h"

namespace norvo {
namespace {

using testing::UIFixture;
using V = std::vector<std::string>;

// What buttons and fields bound in data call.
class Counter : public Component {
 public:
  int total = 0;
  std::vector<std::string> texts;
  void Hit() { ++total; }
  void Add(int n) { total += n; }
  // Bound in data without "args", it receives the text that the event itself carries.
  void Named(std::string text) { texts.push_back(std::move(text)); }
};
// Makes the three methods reachable by name from the onClick and onEndEdit lists in scene data.
// "Jump" is not among them, which one of the broken calls below relies on.
NORVO_COMPONENT(Counter, Component) {
  type.methods<&Self::Hit, &Self::Add, &Self::Named>();
}

class WidgetsTest : public UIFixture {
 protected:
  // Initialised after the UIFixture base, so the world exists, the screen size is set and the
  // scope is open by the time the canvas is made.
  SceneObject* canvas = makeCanvas();
};

TEST_F(WidgetsTest, AButtonClicksOnTheLeftButtonWhileInteractable) {
  SceneObject* o = widget(canvas, "Ok", {0, 0}, {120, 40});
  auto* button = o->AddComponent<UIButton>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  frame();
  // A widget at {0, 0} sits on the centre of the 800 x 600 screen, so (400, 300) is the middle of
  // the button.
  click({400, 300});
  EXPECT_EQ(clicks, 1);
  click({400, 300}, 1);
  EXPECT_EQ(clicks, 1) << "the right button does not press it";

  auto* image = o->GetComponent<UIImage>();
  // The steps of click() are taken one by one from here, so that the tint can be read between the
  // move, the press and the release.
  pointTo({400, 300});
  frame();
  EXPECT_EQ(image->tint(), button->highlightedColor);
  press();
  frame();
  EXPECT_EQ(image->tint(), button->pressedColor);
  release();
  frame();
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  click({400, 300});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(image->tint(), button->disabledColor);
  // The button's own flag goes back on first, so that the group on the canvas is the only thing
  // left to stop the click.
  button->interactable = true;
  canvas->AddComponent<UICanvasGroup>()->interactable = false;
  click({400, 300});
  EXPECT_EQ(clicks, 2) << "a group above can switch it off";
}

TEST_F(WidgetsTest, TypingIntoAFocusedField) {
  SceneObject* o = widget(canvas, "Name", {0, 0}, {200, 30});
  auto* field = o->AddComponent<UIInputField>();
  SceneObject* shown = widget(o, "Text", {0, 0}, {190, 30}, false);
  auto* text = shown->AddComponent<UIText>();
  // The label lies over the field, so it is kept out of pointer hits and the field's own image
  // takes the press.
  text->raycastTarget = false;
  field->textComponent = Ref<UIText>(text);
  V changes, ends;
  field->onValueChanged.AddListener([&](std::string t) { changes.push_back(t); });
  field->onEndEdit.AddListener([&](std::string t) { ends.push_back(t); });
  frame();

  // Text that arrives without focus is dropped, not queued: the first change recorded later is
  // "ab".
  input.InjectText("ignored");
  frame();
  EXPECT_EQ(field->text, "") << "not focused yet";
  click({400, 300});
  ASSERT_TRUE(field->isFocused());
  input.InjectText("ab");
  frame();
  // Keys and text of one frame are applied in the order they were injected: "ab" loses its b, then
  // gains "c你好". The listener hears only the result, "ac你好", and not the "a" in between.
  input.InjectKey(KeyCode::Backspace, true);
  input.InjectKey(KeyCode::Backspace, false);
  input.InjectText("c你好");
  frame();
  // Backspace removes a whole character, not a byte: the three bytes of 好 go together.
  input.InjectKey(KeyCode::Backspace, true);
  frame();
  EXPECT_EQ(field->text, "ac你");
  EXPECT_EQ(changes, (V{"ab", "ac你好", "ac你"}));
  EXPECT_EQ(text->text, "ac你");
  // In UTF-8 a and c take one byte each and 你 takes three, so the caret stands at 1 + 1 + 3 = 5.
  EXPECT_EQ(text->caret(), 5) << "after the last character, in bytes";
  // With rich text off, a colour tag typed by the user would show as typed.
  EXPECT_FALSE(text->richText);
  input.InjectKey(KeyCode::Return, true);
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ends, (V{"ac你"}));
  // -1 means that no caret is shown once the edit has ended.
  EXPECT_EQ(text->caret(), -1);

  // A press elsewhere also ends the edit.
  click({400, 300});
  // The field covers x 300 to 500 and y 285 to 315, so this press lands outside it.
  click({10, 10});
  EXPECT_FALSE(field->isFocused());
  // The end of an edit is reported even when the text did not change during it.
  EXPECT_EQ(ends, (V{"ac你", "ac你"}));
}

// A row of the filter table: `text` is the value the field keeps and `shown` is what its label
// displays, which differ for a password. A `limit` of 0 means no limit.
struct FieldCase {
  InputContentType type;
  int limit;
  const char* typed;
  const char* text;
  const char* shown;
};

TEST_F(WidgetsTest, ContentTypesAndLimitsFilterWhatIsTyped) {
  // The integer row keeps a minus only at the front and drops letters and the point, so "-1a2-3.5"
  // becomes "-1235". The decimal row keeps the first point only. The password shows one star per
  // character, not per byte: "秘密1" is seven bytes but three stars.
  const FieldCase table[] = {
      {InputContentType::Standard, 4, "abcdef", "abcd", "abcd"},
      {InputContentType::IntegerNumber, 0, "-1a2-3.5", "-1235", "-1235"},
      {InputContentType::DecimalNumber, 0, "1.2.3x", "1.23", "1.23"},
      {InputContentType::Password, 0, "秘密1", "秘密1", "***"},
  };
  for (const FieldCase& c : table) {
    SceneObject* o = widget(canvas, "Field", {0, 0}, {200, 30});
    auto* field = o->AddComponent<UIInputField>();
    auto* text = o->AddComponent<UIText>();
    field->textComponent = Ref<UIText>(text);
    field->contentType = c.type;
    field->characterLimit = c.limit;
    // Focus is given by code, so no click or earlier frame is needed before the text goes in.
    field->ActivateInputField();
    input.InjectText(c.typed);
    frame();
    EXPECT_EQ(field->text, c.text) << c.typed;
    EXPECT_EQ(text->text, c.shown) << c.typed;
    // Removes the field at once, so that the next row's field is the only one to receive text.
    world.DestroyImmediate(o);
  }
}

// Going from empty to "12" counts as one change, the repeated "12" as none, and "13" is stored
// silently, hence a count of 1. No frame is run: these calls act at once.
TEST_F(WidgetsTest, SetTextRaisesValueChangedOnlyForANewText) {
  SceneObject* o = widget(canvas, "Field", {0, 0}, {200, 30});
  auto* field = o->AddComponent<UIInputField>();
  int changes = 0;
  field->onValueChanged.AddListener([&](std::string) { ++changes; });
  field->SetText("12");
  field->SetText("12");
  field->SetTextWithoutNotify("13");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(field->text, "13");
}

TEST_F(WidgetsTest, AScrollViewKeepsItsContentInside) {
  SceneObject* view = widget(canvas, "View", {0, 0}, {100, 100});
  view->AddComponent<UIMask>();
  auto* scroll = view->AddComponent<UIScrollView>();
  SceneObject* content = widget(view, "Content", {0, 0}, {100, 400});
  UIRect& c = rectOf(content);
  // With anchor and pivot both on the top edge, anchoredPosition.y is how far the content has been
  // scrolled: 0 lines up the tops, and larger values move it up to show what is lower.
  c.anchorMin = c.anchorMax = {0.5f, 1};
  c.pivot = {0.5f, 1};
  scroll->content = Ref<UIRect>(&c);
  frame();
  // The normalized position runs from 1 at the top to 0 at the bottom.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  pointTo({400, 300});
  frame();
  press();
  frame();
  pointTo({400, 360});  // drag up by 60: past the threshold at once
  frame();
  pointTo({400, 400});
  frame();
  // The pointer went from 300 to 400 in two steps, and the content moved by the full 100, so the
  // travel spent on crossing the drag threshold is not lost.
  EXPECT_NEAR(c.anchoredPosition.y, 100, 1e-3f) << "the content followed the pointer up";
  // Far above the 600 high screen and outside the view, yet the drag goes on until the release.
  pointTo({400, 1000});
  frame();
  release();
  frame();
  // Content of 400 in a view of 100 leaves 300 to scroll, which caps the 700 the pointer has
  // travelled.
  EXPECT_NEAR(c.anchoredPosition.y, 300, 1e-3f) << "no further than its bottom edge";
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);

  pointTo({400, 300});
  input.InjectScroll({0, 2});
  frame();
  // Scrolling up lowers the offset: 300 less 20 for each of the two notches gives 260.
  EXPECT_NEAR(c.anchoredPosition.y, 260, 1e-3f) << "two notches of the wheel show what is above";
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_NEAR(c.anchoredPosition.y, 0, 1e-3f);
  // Content of 50 is shorter than the view of 100, so there is no distance to scroll and the
  // offset must stay at 0 after the next frame.
  c.SetHeight(50);
  frame();
  EXPECT_NEAR(c.anchoredPosition.y, 0, 1e-3f) << "a short content stays at the top";
}

// ---- scene data -------------------------------------------------------------------------

const char* kMenuScene = R"({
  "objects": [
    {"id": "menu", "components": [{"type": "Counter"}]},
    {"id": "canvas", "components": [{"type": "UICanvas", "sortOrder": 2}], "children": [
      {"id": "play", "components": [
        {"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [10, -10], "sizeDelta": [100, 40]},
        {"type": "UIImage", "sprite": "ui/button", "color": "#80FF80"},
        {"type": "UIButton", "onClick": [
          {"target": {"ref": "menu"}, "method": "Add", "args": [5]},
          {"target": {"ref": "menu"}, "method": "Hit"}
        ]}
      ], "children": [
        {"components": [
          {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "UIText", "text": "<color=yellow>开始</color> game", "fontSize": 20,
           "alignment": "MiddleCenter", "raycastTarget": false}
        ]}
      ]},
      {"id": "name", "components": [
        {"type": "UIRect", "anchoredPosition": [0, 0], "sizeDelta": [200, 30]},
        {"type": "UIImage"},
        {"type": "UIInputField", "textComponent": {"ref": "name"}, "characterLimit": 8,
         "onEndEdit": [{"target": {"ref": "menu"}, "method": "Named"}]},
        {"type": "UIText"}
      ]}
    ]}
  ]
})";

TEST(WidgetsData, WidgetsAndTheirCallsComeFromSceneData) {
  testing::TestData data;
  data.scene("menu", kMenuScene);
  // Gives the sprite name "ui/button" a file to be found under textures. It can be empty because
  // only the image's colour is checked.
  data.write("textures/ui/button.png", "");
  WorldOptions options;
  options.dataDir = data.dir();
  World world(options);
  // Declared after `data` and before `scope`, so that on the way out the scope closes first, then
  // the world goes, and the data folder last.
  World::Scope scope(world);
  auto& input = world.service<InputService>();
  input.InjectScreenSize(800, 600);
  ASSERT_TRUE(world.scenes().LoadScene("menu"));
  auto* counter = world.FindObjectOfType<Counter>();
  ASSERT_TRUE(counter);
  auto* play = world.Find("canvas/play");
  ASSERT_TRUE(play);
  // The rectangle hangs from the top left corner: its top is at 600 - 10 = 590 and its height is
  // 40, so its lower edge is at 550.
  EXPECT_EQ(play->GetComponent<UIRect>()->screenBounds(), (Rect{10, 550, 100, 40}));
  // A colour of six hex digits gets full alpha, and 80 is 128 of 255.
  EXPECT_EQ(play->GetComponent<UIImage>()->color, (Color{128 / 255.0f, 1, 128 / 255.0f, 1}));

  // Takes points with y up and flips them for the input service, as the fixture does, but moves
  // and presses within the same frame.
  auto clickAt = [&](Vec2 p) {
    input.InjectMousePosition({p.x, 600 - p.y});
    input.InjectMouseButton(0, true);
    world.Tick(0.02f);
    input.InjectMouseButton(0, false);
    world.Tick(0.02f);
  };
  clickAt({50, 570});
  EXPECT_EQ(counter->total, 6) << "Add(5) from data, then Hit()";

  // The name field is at the screen's centre. Text and Return share one frame, and the text is
  // taken in before Return ends the edit. The limit of 8 characters cuts it to "Wanderer".
  clickAt({400, 300});
  input.InjectText("Wanderer of the wastes");
  input.InjectKey(KeyCode::Return, true);
  world.Tick(0.02f);
  EXPECT_EQ(counter->texts, (V{"Wanderer"}))
      << "the field passes its text to a method bound without arguments";
}

TEST(WidgetsData, CopiesCallTheirOwnTargets) {
  testing::TestData data;
  data.write("templates/badge.json", R"({"object": {"id": "badge", "components": [
    {"type": "UIRect", "sizeDelta": [50, 50]},
    {"type": "UIImage"},
    {"type": "Counter"},
    {"type": "UIButton", "onClick": [{"target": {"ref": "badge"}, "method": "Hit"}]}
  ]}})");
  data.scene("list", R"({"objects": [{"id": "canvas", "components": [{"type": "UICanvas"}]}]})");
  WorldOptions options;
  options.dataDir = data.dir();
  World world(options);
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("list"));
  // The button in the template refers to "badge", the root of its own tree, so each copy has to
  // redirect that reference to itself.
  SceneObject* badge = world.templates().Load("templates/badge");
  ASSERT_TRUE(badge);
  SceneObject* canvas = world.Find("canvas");
  SceneObject* a = world.Instantiate(*badge, canvas);
  SceneObject* b = world.Instantiate(*badge, canvas);
  b->GetComponent<UIRect>()->anchoredPosition = {100, 0};
  a->GetComponent<UIButton>()->onClick.AddListener([] {});
  EXPECT_EQ(b->GetComponent<UIButton>()->onClick.listenerCount(), 0) << "code listeners are not copied";
  // Raises the click directly, without pointer or frame. A reference still aimed at the template
  // or at the other copy would show up in one of the zero totals below.
  b->GetComponent<UIButton>()->Press();
  EXPECT_EQ(a->GetComponent<Counter>()->total, 0);
  EXPECT_EQ(b->GetComponent<Counter>()->total, 1);
  EXPECT_EQ(badge->GetComponent<Counter>()->total, 0);
}

// `call` is the JSON of one entry for an onClick list, and `error` is a part of the message
// expected for it, starting with the path to the fault.
struct BadCall {
  const char* call;
  const char* error;
};

TEST(WidgetsData, BrokenCallsAreLoadErrors) {
  const BadCall table[] = {
      {R"({"target": {"ref": "menu"}, "method": "Jump"})", "/onClick/0/method: no method \"Jump\" on object \"menu\""},
      {R"({"target": {"ref": "menu"}, "method": "Add", "args": [1, 2]})",
       "/onClick/0/method: no method \"Add\" taking 2 argument(s) on object \"menu\""},
      {R"({"target": {"ref": "menu"}, "method": "Add", "args": ["five"]})", "/onClick/0/args/0: expected a whole number"},
      {R"({"target": {"ref": "nobody"}, "method": "Hit"})", "/onClick/0/target: broken reference"},
      {R"({"method": "Hit"})", "/onClick/0: a call is {\"target\""},
      {R"({"target": {"ref": "menu"}, "method": "Hit", "when": 1})", "/onClick/0/when: unknown key \"when\" of a call"},
  };
  // Each row gets its own data folder, world and log, so messages from one row cannot satisfy
  // another.
  for (const BadCall& c : table) {
    testing::TestData data;
    // The call is spliced in as the sole entry of the list, which is why the expected paths say
    // /onClick/0.
    data.scene("bad", std::string(R"({"objects": [{"id": "menu", "components": [{"type": "Counter"}]},
      {"components": [{"type": "UIRect"}, {"type": "UIButton", "onClick": [)") + c.call + "]}]}]}");
    WorldOptions options;
    options.dataDir = data.dir();
    World world(options);
    LogCapture log(world.log());
    EXPECT_FALSE(world.scenes().LoadScene("bad")) << c.call;
    // One fault must give exactly one message. Being an ASSERT, it also guards the texts()[0]
    // below when nothing was logged.
    ASSERT_EQ(log.texts().size(), 1u) << c.call;
    EXPECT_NE(log.texts()[0].find(c.error), std::string::npos) << log.texts()[0];
  }
}

}  // namespace
}  // namespace norvo
