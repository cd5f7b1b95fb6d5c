/*
 * Draws immediate-mode controls and answers them from this frame's input. Each call fetches a
 * Context for the current world, which resets the per-frame state on its first use in a frame; the
 * control then places its rectangle in the open group, tests the pointer where it needs to and
 * paints into the list of the current depth. No object stands for a control between frames: focus,
 * caret and press position live in the shared GuiFrame, and a text field is recognised by its name
 * or its order. Without a current world nothing is drawn and the calls return defaults or the text
 * they were given.
 */
#include "platform/ui/gui.h"

#include <optional>

#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"
#include "platform/ui/text_edit.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

NORVO_RECORD(GUIStyle) {
  record.fields<&Self::fontSize, &Self::alignment, &Self::textColor, &Self::background, &Self::hoverBackground,
                &Self::activeBackground, &Self::wordWrap, &Self::richText, &Self::padding>();
}
NORVO_RECORD(GUISkin) {
  record.fields<&Self::label, &Self::button, &Self::box, &Self::textField>();
}

GUIStyle GUISkin::DefaultLabel() {
  GUIStyle s;
  s.wordWrap = true;
  return s;
}

GUIStyle GUISkin::DefaultButton() {
  GUIStyle s;
  s.alignment = TextAlignment::MiddleCenter;
  s.background = {0.25f, 0.25f, 0.25f, 0.9f};
  s.hoverBackground = {0.35f, 0.35f, 0.35f, 0.9f};
  s.activeBackground = {0.15f, 0.15f, 0.15f, 0.9f};
  return s;
}

GUIStyle GUISkin::DefaultBox() {
  GUIStyle s;
  s.alignment = TextAlignment::UpperCenter;
  s.background = {0, 0, 0, 0.6f};
  s.hoverBackground = s.activeBackground = s.background;
  return s;
}

GUIStyle GUISkin::DefaultTextField() {
  GUIStyle s;
  s.alignment = TextAlignment::MiddleLeft;
  s.background = {0.1f, 0.1f, 0.1f, 0.9f};
  s.hoverBackground = {0.15f, 0.15f, 0.15f, 0.9f};
  s.activeBackground = {0.05f, 0.05f, 0.05f, 1};
  // Typed text has to appear as it stands; read as rich text, a typed colour tag would disappear
  // from the field.
  s.richText = false;
  return s;
}

// ---- the frame's state ------------------------------------------------------------------

GuiFrame& UIService::Impl::guiFrame(World& world) {
  const uint64_t frame = world.time.frameCount;
  // The frame number lets every control call this while the reset below runs once per frame.
  // Focus, caret and press position are left out of the reset because they must outlive the frame.
  if (gui.frame == frame) return gui;
  gui.frame = frame;
  gui.skin = GUISkin{};
  gui.color = Color::white();
  gui.depth = 0;
  gui.groups.clear();
  gui.nextName.clear();
  gui.unnamed = 0;
  gui.pressClaimed = false;
  const InputService& input = world.service<InputService>();
  for (auto& [depth, list] : guiLists)
    resetList(*list, static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
  return gui;
}

ImDrawList& UIService::Impl::guiList(World& world, int depth) {
  // This comes before the list is looked up, so the start-of-frame reset cannot wipe something
  // already drawn. The font is ensured here because paint dereferences it right after getting the
  // list.
  guiFrame(world);
  ensureFont(world);
  auto& list = guiLists[depth];
  if (!list) {
    const InputService& input = world.service<InputService>();
    list = std::make_unique<ImDrawList>(&shared);
    resetList(*list, static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
  }
  return *list;
}

namespace {
// What one control call works with. It holds references into the world and the service, so it is
// made anew by current() for each call and not kept.
struct Context {
  World& world;
  UIService& ui;
  UIService::Impl& d;
  GuiFrame& g;
  InputService& input;

  float screenHeight() const { return static_cast<float>(input.screenHeight()); }
  bool pointerFree() const { return !input.cursorLocked(); }
  Vec2 mouse() const {
    const Vec2 p = input.mousePosition();
    // Input has y up and GUI rectangles have y down: on a screen 1080 pixels high, a pointer at y
    // 1000 becomes 80.
    return {p.x, screenHeight() - p.y};
  }
  // The rectangle placed in the open group.
  Rect place(const Rect& r) const {
    if (g.groups.empty()) return r;
    // Offsets are stored in screen terms by BeginGroup, so adding the innermost one is enough at
    // any nesting depth.
    const Vec2 o = g.groups.back().offset;
    return {r.x + o.x, r.y + o.y, r.width, r.height};
  }
  // The group's clip counts as well, so the part of a control that its group cuts off does not
  // react to the pointer.
  bool under(const Rect& placed, Vec2 p) const {
    return placed.Contains(p) && (g.groups.empty() || g.groups.back().clip.Contains(p));
  }
  // Hands over the pending name and clears it. Controls that have no use for a name call this too;
  // otherwise a name set before a label would pass to the next text field.
  std::string takeName() { return std::exchange(g.nextName, {}); }

  // Draws into this depth's list, clipped by the open group (and `clip`, when given).
  template <class F>
  void paint(F&& draw, const Rect* clip = nullptr) {
    ImDrawList& list = d.guiList(world, g.depth);
    UIPainter painter(list, *d.font, ui, screenHeight());
    // Counts the clips pushed, so that exactly those are popped and the list is left as it was
    // found.
    int pushed = 0;
    if (!g.groups.empty()) painter.PushClipGui(g.groups.back().clip), ++pushed;
    if (clip) painter.PushClipGui(*clip), ++pushed;
    draw(painter);
    while (pushed-- > 0) painter.PopClip();
  }
};

std::optional<Context> current() {
  World* w = World::Current();
  if (!w) return std::nullopt;
  UIService& ui = w->service<UIService>();
  UIService::Impl& d = ui.impl();
  return Context{*w, ui, d, d.guiFrame(*w), w->service<InputService>()};
}

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

TextStyle textStyle(const GUIStyle& s, Color tint) {
  TextStyle t;
  // A size of zero or less falls back to 14, the default of GUIStyle.
  t.fontSize = static_cast<float>(s.fontSize > 0 ? s.fontSize : 14);
  t.alignment = s.alignment;
  t.color = times(s.textColor, tint);
  t.wordWrap = s.wordWrap;
  t.richText = s.richText;
  return t;
}

Rect inset(const Rect& r, float padding) {
  // Large padding leaves an empty rectangle and not a negative one: width 10 with padding 6 would
  // give -2 and becomes 0.
  return {r.x + padding, r.y + padding, std::max(0.0f, r.width - 2 * padding), std::max(0.0f, r.height - 2 * padding)};
}

void styled(Context& c, const Rect& placed, std::string_view text, const GUIStyle& style, Color background,
            int caret = -1, bool clipToRect = false) {
  c.paint(
      [&](UIPainter& p) {
        p.FillGui(placed, times(background, c.g.color));
        // Empty text still goes to the painter when there is a caret, so that a focused empty
        // field can show it.
        if (!text.empty() || caret >= 0) p.TextGui(inset(placed, style.padding), text, textStyle(style, c.g.color), caret);
      },
      clipToRect ? &placed : nullptr);
}
}  // namespace

// ---- controls ---------------------------------------------------------------------------

namespace GUI {

void Label(const Rect& position, std::string_view text) {
  if (auto c = current()) Label(position, text, c->g.skin.label);
}

void Label(const Rect& position, std::string_view text, const GUIStyle& style) {
  auto c = current();
  if (!c) return;
  c->takeName();
  styled(*c, c->place(position), text, style, style.background);
}

void Box(const Rect& position, std::string_view text) {
  if (auto c = current()) Box(position, text, c->g.skin.box);
}

void Box(const Rect& position, std::string_view text, const GUIStyle& style) {
  auto c = current();
  if (!c) return;
  c->takeName();
  styled(*c, c->place(position), text, style, style.background);
}

bool Button(const Rect& position, std::string_view text) {
  auto c = current();
  return c && Button(position, text, c->g.skin.button);
}

bool Button(const Rect& position, std::string_view text, const GUIStyle& style) {
  auto c = current();
  if (!c) return false;
  c->takeName();
  const Rect placed = c->place(position);
  const bool free = c->pointerFree();
  const bool over = free && c->under(placed, c->mouse());
  // A click needs both ends of the gesture here: the press position inside the button and the
  // pointer over it when the mouse button comes up. A press that began elsewhere and slid onto the
  // button only hovers it, and sliding off before the release cancels the click.
  const bool pressedHere = free && placed.Contains(c->g.pressPosition[0]);
  const bool clicked = over && pressedHere && c->input.GetMouseButtonUp(0);
  const bool held = over && pressedHere && c->input.GetMouseButton(0);
  styled(*c, placed, text, style, held ? style.activeBackground : over ? style.hoverBackground : style.background);
  return clicked;
}

void DrawTexture(const Rect& position, std::string_view texture) {
  auto c = current();
  if (!c) return;
  c->takeName();
  const Rect placed = c->place(position);
  c->paint([&](UIPainter& p) { p.FillGui(placed, c->g.color, texture); });
}

std::string TextField(const Rect& position, std::string_view text, int maxLength) {
  auto c = current();
  return c ? TextField(position, text, maxLength, c->g.skin.textField) : std::string(text);
}

// The caller keeps the text: the edited copy is returned, and typing is lost unless it is passed
// in again next frame.
std::string TextField(const Rect& position, std::string_view text, int maxLength, const GUIStyle& style) {
  auto c = current();
  if (!c) return std::string(text);
  GuiFrame& g = c->g;
  std::string name = c->takeName();
  // A name keeps the focus with its field when the number of unnamed fields drawn before it
  // changes.
  const bool named = !name.empty();
  // Unnamed fields are told apart by their order in the frame; the prefix cannot be typed.
  const std::string id = named ? name : std::string("\x1f").append(std::to_string(g.unnamed++));
  const Rect placed = c->place(position);
  const bool over = c->pointerFree() && c->under(placed, c->mouse());
  if (over && c->input.GetMouseButtonDown(0)) {
    // A focused input field widget gives up the keyboard first, so that typing has one target.
    c->ui.SetFocusedField(nullptr);
    g.focus = id;
    g.focusNamed = named;
    g.pressClaimed = true;
    // With no owner, the block below moves the caret to the end of the text, even if this field
    // already had the focus.
    g.caretOwner.clear();
  }
  std::string value(text);
  int caret = -1;
  if (g.focus == id) {
    // The caller may pass a shorter text than last frame. A caret at 5 with the text "ab" moves to
    // 2, so the edit never starts past the end.
    if (g.caretOwner != id || g.caret > value.size()) {
      g.caret = value.size();
      g.caretOwner = id;
    }
    ApplyTyping(value, g.caret, c->input.typed(), maxLength);
    caret = static_cast<int>(g.caret);
  }
  const Color background = caret >= 0 ? style.activeBackground : over ? style.hoverBackground : style.background;
  styled(*c, placed, value, style, background, caret, true);
  return value;
}

void SetNextControlName(std::string_view name) {
  if (auto c = current()) c->g.nextName = std::string(name);
}

void FocusControl(std::string_view name) {
  auto c = current();
  if (!c) return;
  c->ui.SetFocusedField(nullptr);
  // The name is not looked up; the focus takes effect once a text field draws under it. An empty
  // name just removes the focus, because no field has an empty id.
  c->g.focus = std::string(name);
  c->g.focusNamed = !name.empty();
}

std::string GetNameOfFocusedControl() {
  auto c = current();
  // A focused unnamed field yields "", which keeps its internal id from callers.
  return c && c->g.focusNamed ? c->g.focus : std::string();
}

void BeginGroup(const Rect& position) {
  auto c = current();
  if (!c) return;
  // Placing first makes the offset absolute: a group at (10, 10) inside one at (100, 50) starts at
  // (110, 60). Intersecting the clips keeps an inner group from showing outside the outer one.
  const Rect placed = c->place(position);
  const Rect clip = c->g.groups.empty() ? placed : placed.Intersect(c->g.groups.back().clip);
  c->g.groups.push_back({placed.min(), clip});
}

void EndGroup() {
  auto c = current();
  // A surplus EndGroup does nothing, and groups left open are dropped by the next frame's reset.
  if (c && !c->g.groups.empty()) c->g.groups.pop_back();
}

const GUISkin& skin() {
  // The result is a reference, so the fallback must outlive the call. Otherwise it refers to the
  // live frame state, which SetSkin and the next frame's reset overwrite.
  static const GUISkin fallback;
  auto c = current();
  return c ? c->g.skin : fallback;
}

void SetSkin(const GUISkin& skin) {
  if (auto c = current()) c->g.skin = skin;
}

Color color() {
  auto c = current();
  return c ? c->g.color : Color::white();
}

void SetColor(Color color) {
  if (auto c = current()) c->g.color = color;
}

int depth() {
  auto c = current();
  return c ? c->g.depth : 0;
}

void SetDepth(int depth) {
  // Affects only later controls, since paint picks its list by the depth at the time of each call.
  if (auto c = current()) c->g.depth = depth;
}

}  // namespace GUI

}  // namespace norvo
