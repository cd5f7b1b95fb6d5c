// The immediate-mode layer and the frame's draw data.
#include "ui_fixture.h"

#include <cfloat>
#include <functional>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/ui/gui.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_draw_data.h"
#include "platform/ui/ui_internal.h"

namespace norvo {
namespace {

using testing::UIFixture;

// Runs whatever the test puts in `draw` as its OnGUI.
class GuiProbe : public Component {
 public:
  std::function<void()> draw;
  std::vector<GUISkin> skins;
  void OnGUI() override {
    // Calling an empty std::function throws, and frames do run with none set, as when a test
    // resets draw to nullptr.
    if (draw) draw();
  }
};
// Listing skins here is what lets scene data fill it by name. The draw callback is code and stays
// out of the reflected fields.
NORVO_COMPONENT(GuiProbe, Component) { type.fields<&Self::skins>(); }

// Keeps one probe object in the world for the whole test. Controls exist only while its draw
// callback issues them, so a test changes the interface by changing that callback or the variables
// it captures.
class GuiTest : public UIFixture {
 protected:
  GuiProbe* probe = world.CreateObject("Gui")->AddComponent<GuiProbe>();
  // GUI pixels (y down) to the pointer.
  void pointToGui(Vec2 p) { input.InjectMousePosition(p); }
};

TEST_F(GuiTest, AButtonIsTrueInTheFrameOfAClickOnIt) {
  int clicks = 0;
  // Counting, not setting a flag, also catches a button that reports the same click twice.
  probe->draw = [&] {
    if (GUI::Button({100, 100, 80, 30}, "Fire")) ++clicks;
  };
  // The button covers x 100 to 180 and y 100 to 130, so (120, 110) is on it and (300, 110) is
  // beside it.
  pointToGui({120, 110});
  frame();
  input.InjectMouseButton(0, true);
  frame();
  EXPECT_EQ(clicks, 0) << "a press alone";
  input.InjectMouseButton(0, false);
  frame();
  EXPECT_EQ(clicks, 1);
  frame();
  EXPECT_EQ(clicks, 1);

  // Pressed on it, released beside it.
  input.InjectMouseButton(0, true);
  frame();
  // The move and the release arrive in one frame, so the release has to be judged at the new
  // position.
  pointToGui({300, 110});
  input.InjectMouseButton(0, false);
  frame();
  // Pressed beside it, released on it.
  input.InjectMouseButton(0, true);
  frame();
  pointToGui({120, 110});
  input.InjectMouseButton(0, false);
  frame();
  EXPECT_EQ(clicks, 1);

  // The pointer still rests on the button from the step above, so only the lock can keep this
  // press and release from counting.
  input.SetCursorLocked(true);
  input.InjectMouseButton(0, true);
  input.InjectMouseButton(0, false);
  frame();
  EXPECT_EQ(clicks, 1) << "a locked pointer clicks nothing";
}

TEST_F(GuiTest, GroupsOffsetAndClipTheirControls) {
  int inner = 0;
  probe->draw = [&] {
    GUI::BeginGroup({200, 100, 100, 100});
    // Positions add up and clips intersect. The inner group would cover x 250 to 350, but the
    // outer one ends at 300. The button starts at (260, 160) and can be hit only up to (300, 200).
    GUI::BeginGroup({50, 50, 100, 100});  // at (250, 150), clipped to the outer group
    if (GUI::Button({10, 10, 80, 80}, "In")) ++inner;
    GUI::EndGroup();
    GUI::EndGroup();
  };
  // Presses and releases within a single frame, which must still count as a full click.
  auto clickAt = [&](Vec2 p) {
    pointToGui(p);
    input.InjectMouseButton(0, true);
    input.InjectMouseButton(0, false);
    frame();
  };
  // This point would be on the button if the group offsets were ignored, since its own rectangle
  // is {10, 10, 80, 80}.
  clickAt({20, 20});
  EXPECT_EQ(inner, 0);
  clickAt({270, 170});
  EXPECT_EQ(inner, 1);
  clickAt({320, 170});
  EXPECT_EQ(inner, 1) << "inside the button but outside the outer group";
}

TEST_F(GuiTest, TextFieldsTakeTheFocusByClickOrByName) {
  std::string chat = "hi", other;
  bool focus = false;
  probe->draw = [&] {
    // The name applies to the next control only, which is why the second field stays nameless.
    GUI::SetNextControlName("Chattext");
    // The field keeps no text of its own: it takes the current string and returns the edited one,
    // so the caller must store the result.
    chat = GUI::TextField({10, 210, 200, 20}, chat);
    other = GUI::TextField({10, 300, 200, 20}, other, 3);
    if (focus) GUI::FocusControl("Chattext");
  };
  frame();
  input.InjectText("x");
  frame();
  EXPECT_EQ(chat, "hi") << "no field has the focus";

  focus = true;
  frame();
  EXPECT_EQ(GUI::GetNameOfFocusedControl(), "Chattext");
  input.InjectText(" there");
  frame();
  // The earlier "x" does not turn up here, so text typed without a focus is dropped and not held
  // for the next field.
  EXPECT_EQ(chat, "hi there");
  input.InjectKey(KeyCode::Backspace, true);
  input.InjectKey(KeyCode::Return, true);
  input.InjectText("!");
  frame();
  EXPECT_EQ(chat, "hi ther") << "Return ends the frame's typing";

  // While this flag is set, FocusControl runs in every frame and would pull the focus back from
  // the field clicked next.
  focus = false;
  pointToGui({50, 310});
  input.InjectMouseButton(0, true);
  frame();
  EXPECT_EQ(GUI::GetNameOfFocusedControl(), "") << "the second field has no name";
  input.InjectMouseButton(0, false);
  input.InjectText("abcdef");
  frame();
  // The third argument of TextField caps the length, so "abcdef" is cut to its first 3 characters.
  EXPECT_EQ(other, "abc");
  EXPECT_EQ(chat, "hi ther");

  pointToGui({600, 500});
  input.InjectMouseButton(0, true);
  input.InjectMouseButton(0, false);
  frame();
  input.InjectText("zz");
  frame();
  EXPECT_EQ(other, "abc") << "a press outside every field took the focus away";
}

TEST_F(GuiTest, TheDrawDataHoldsCanvasesThenControlsByDepth) {
  SceneObject* canvas = makeCanvas();
  SceneObject* icon = widget(canvas, "Icon", {0, 0}, {64, 64});
  icon->GetComponent<UIImage>()->sprite = "items/rifle";
  SceneObject* name = widget(canvas, "Name", {0, -80}, {200, 30}, false);
  name->AddComponent<UIText>()->text = "玩家 <color=yellow>1</color>";
  probe->draw = [&] {
    // The higher depth lands in the earlier list, so depth 0 is drawn over depth 1.
    GUI::SetDepth(1);
    GUI::DrawTexture({0, 0, 800, 600}, "ui/fade");
    GUI::SetDepth(0);
    GUI::Label({10, 10, 300, 200}, "击杀数 3");
  };
  EXPECT_EQ(UIDrawData(world), nullptr) << "nothing before the first frame";
  frame();
  const ImDrawData* draw = UIDrawData(world);
  ASSERT_NE(draw, nullptr);
  ASSERT_EQ(draw->CmdListsCount, 3) << "canvases, depth 1, depth 0";
  EXPECT_EQ(draw->DisplaySize.x, 800);
  // Two images and seven visible characters make nine quads of four vertices, 36 in all, so the
  // bound of 32 fails if characters go missing.
  EXPECT_GT(draw->TotalVtxCount, 4 * 8);

  auto textures = [&](int list) {
    std::vector<std::string> out;
    for (const ImDrawCmd& cmd : draw->CmdLists[list]->CmdBuffer) {
      // The font has a reserved id and is checked first. An id that has no name shows as "?" and
      // fails the comparison instead of crashing it.
      const intptr_t id = UITextureIdOf(cmd.TextureId);
      const std::string* n = UITextureName(world, id);
      out.push_back(id == kUIFontTextureId ? "font" : n ? *n : "?");
    }
    return out;
  };
  EXPECT_EQ(textures(0), (std::vector<std::string>{"items/rifle", "font"}));
  EXPECT_EQ(textures(1), (std::vector<std::string>{"ui/fade"}));
  EXPECT_EQ(textures(2), (std::vector<std::string>{"font"}));
  // The icon: a 64-pixel quad in window pixels around the centre.
  const ImDrawVert& corner = draw->CmdLists[0]->VtxBuffer[0];
  // Half of 64 is 32, so the first corner is at 400 - 32 = 368 and 300 - 32 = 268.
  EXPECT_EQ(corner.pos.x, 368);
  EXPECT_EQ(corner.pos.y, 268);

  frame();
  probe->draw = nullptr;
  frame();
  EXPECT_EQ(UIDrawData(world)->CmdListsCount, 1) << "controls last one frame";
}

TEST_F(GuiTest, MasksClipAndGroupsFadeWhatIsDrawn) {
  SceneObject* canvas = makeCanvas();
  SceneObject* view = widget(canvas, "View", {0, 0}, {100, 100});
  view->AddComponent<UIMask>();
  view->AddComponent<UICanvasGroup>()->alpha = 0.5f;
  // The row spans y 170 to 270 and the view 250 to 350, so a strip of 20 pixels remains visible
  // and the row is still drawn.
  widget(view, "Row", {0, -80}, {100, 100})->GetComponent<UIImage>()->color = {1, 1, 1, 0.5f};
  frame();
  const ImDrawList& list = *UIDrawData(world)->CmdLists[0];
  ASSERT_EQ(list.CmdBuffer.Size, 2) << "the view, then the row under its mask";
  // ClipRect holds minimum x and y, then maximum x and y, not a size. The mask is 100 wide around
  // 400, which gives 350 and 450.
  const ImVec4 clip = list.CmdBuffer[1].ClipRect;
  EXPECT_EQ(clip.x, 350);
  EXPECT_EQ(clip.y, 250);
  EXPECT_EQ(clip.z, 450);
  EXPECT_EQ(clip.w, 350);
  EXPECT_EQ(list.VtxBuffer[0].col >> IM_COL32_A_SHIFT, 128u) << "the view at the group's alpha";
  // An image takes four vertices, so index 4 is the row's first. Its alpha is 0.5 * 0.5 = 0.25,
  // and 0.25 * 255 rounds to 64.
  EXPECT_EQ(list.VtxBuffer[4].col >> IM_COL32_A_SHIFT, 64u) << "the row's own alpha times the group's";
}

TEST_F(GuiTest, TextBreaksAtLineBreaksAndAtTheWidth) {
  const ImFont& font = *SharedUIFont(world).font;
  TextStyle style;
  style.fontSize = 20;
  style.wordWrap = true;
  auto lines = [&](std::string_view text, float width) {
    std::vector<std::string> out;
    const TextLayout L = LayoutText(font, text, style, width);
    // Line ranges index the text with its tags removed, so they must cut L.plain and not the
    // string passed in.
    for (const auto& line : L.lines) out.push_back(L.plain.substr(line.begin, line.end - line.begin));
    return out;
  };
  using V = std::vector<std::string>;
  const float word = font.CalcTextSizeA(20, FLT_MAX, 0, "bravo").x;
  EXPECT_EQ(lines("alpha bravo\ncharlie", 1000), (V{"alpha bravo", "charlie"}));
  // One and a half words of width holds either word but not both. The space at the break belongs
  // to neither line.
  EXPECT_EQ(lines("alpha bravo", word * 1.5f), (V{"alpha", "bravo"})) << "breaks between words";
  EXPECT_EQ(lines("<color=red>alpha</color> bravo", word * 1.5f), (V{"alpha", "bravo"})) << "tags take no room";
  // The extra pixel keeps rounding from pushing the third character onto the next line.
  const auto chinese = lines("一二三四五六七八九十", font.CalcTextSizeA(20, FLT_MAX, 0, "一二三").x + 1);
  EXPECT_EQ(chinese, (V{"一二三", "四五六", "七八九", "十"})) << "Chinese breaks between characters";
  EXPECT_EQ(lines("", 100), (V{""})) << "an empty text is one empty line";
  // The lambda captures style by reference, so this change reaches the next call, where 10 pixels
  // would otherwise force a break.
  style.wordWrap = false;
  EXPECT_EQ(lines("alpha bravo", 10), (V{"alpha bravo"}));
}

TEST_F(GuiTest, TheFontAtlasHasTheChineseTheGameShows) {
  const UIFont& font = SharedUIFont(world);
  ASSERT_TRUE(font.chinese) << "fonts-wqy-microhei is installed by scripts/install-deps.sh";
  // The lookup without fallback returns null for a missing glyph. The ordinary lookup would hand
  // back a substitute and hide the gap.
  for (ImWchar c : {u'玩', u'家', u'存', u'活', u'击', u'杀', u'数', u'赋'})
    EXPECT_NE(font.font->FindGlyphNoFallback(c), nullptr) << static_cast<int>(c);
  const UIFontAtlasPixels atlas = UIFontAtlas(world);
  ASSERT_NE(atlas.rgba, nullptr);
  EXPECT_EQ(atlas.width, 2048);
  EXPECT_GT(atlas.height, 0);
}

TEST(GuiSkins, SkinsReadFromDataChangeOnlyWhatTheyName) {
  // Declared before the world, so it is destroyed after it and the data directory object outlives
  // its user.
  testing::TestData data;
  data.scene("skins", R"({"objects": [{"components": [{"type": "GuiProbe", "skins": [
    {"label": {"fontSize": 17, "alignment": "LowerLeft", "textColor": "#FFFF00"}}
  ]}]}]})");
  WorldOptions options;
  options.dataDir = data.dir();
  World world(options);
  ASSERT_TRUE(world.scenes().LoadScene("skins"));
  const GUISkin& skin = world.FindObjectOfType<GuiProbe>()->skins.at(0);
  EXPECT_EQ(skin.label.fontSize, 17);
  EXPECT_EQ(skin.label.alignment, TextAlignment::LowerLeft);
  // The colour names no alpha, and it reads as fully opaque.
  EXPECT_EQ(skin.label.textColor, (Color{1, 1, 0, 1}));
  EXPECT_TRUE(skin.label.wordWrap) << "unnamed fields keep the default skin's";
  EXPECT_EQ(skin.button.background, GUISkin::DefaultButton().background);
}

}  // namespace
}  // namespace norvo
