#pragma once
// Inside the interface library only: the shared font, text layout, the painter widgets draw
// with, and the state behind UIService. The only headers here that name Dear ImGui types.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "platform/math/color.h"
#include "platform/ui/gui.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_service.h"

namespace norvo {

class UICanvas;
class UIInputField;

// ---- the font ---------------------------------------------------------------------------

struct UIFont {
  ImFontAtlas atlas;
  ImFont* font = nullptr;
  ImVector<ImWchar> ranges;  // kept alive for the atlas
  bool chinese = false;      // the CJK font was found
};
// Built once per process, on first use, with the Chinese font and the common Chinese set plus
// the characters in the first asking world's ui/glyphs.txt.
const UIFont& SharedUIFont(World& world);

// ---- text -------------------------------------------------------------------------------

struct TextStyle {
  float fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  Color color = Color::white();
  bool wordWrap = false;
  bool richText = true;
  float lineSpacing = 1;
};

struct TextLayout {
  struct Span {
    size_t begin, end;          // bytes of `plain`
    std::optional<Color> color;
  };
  struct Line {
    size_t begin, end;
    float width;
  };
  std::string plain;            // the shown text
  std::vector<Span> spans;
  std::vector<Line> lines;
  float fontSize = 0;
  float lineHeight = 0;
  float height() const { return lineHeight * static_cast<float>(lines.size()); }
};

// Breaks at line breaks and, with word wrap and `wrapWidth` > 0, where a line gets too wide.
TextLayout LayoutText(const ImFont& font, std::string_view text, const TextStyle& style, float wrapWidth);

// ---- drawing ----------------------------------------------------------------------------

// Draws into one draw list, in window pixels (y down). Retained widgets give rectangles in
// their own space with their node; the immediate-mode layer gives GUI rectangles.
class UIPainter {
 public:
  UIPainter(ImDrawList& list, const UIFont& font, UIService& ui, float screenHeight)
      : list_(list), font_(font), ui_(ui), screenHeight_(screenHeight) {}

  void Image(const UINode& node, const Rect& local, Color color, std::string_view texture, const Rect& uv);
  void Text(const UINode& node, const Rect& local, std::string_view text, const TextStyle& style, int caret);
  void FillGui(const Rect& gui, Color color, std::string_view texture = {});
  void TextGui(const Rect& gui, std::string_view text, const TextStyle& style, int caret = -1);
  void PushClipScreen(const Rect& screen);
  void PushClipGui(const Rect& gui);
  void PopClip() { list_.PopClipRect(); }

  ImVec2 toWindow(Vec2 screen) const { return {screen.x, screenHeight_ - screen.y}; }

 private:
  ImTextureID texture(std::string_view name);
  void drawText(const Rect& guiBox, std::string_view text, const TextStyle& style, int caret);
  ImDrawList& list_;
  const UIFont& font_;
  UIService& ui_;
  float screenHeight_;
};

ImU32 ToImColor(Color c);

// ---- the service's state ----------------------------------------------------------------

// The immediate-mode layer's state; the controls of one frame.
struct GuiFrame {
  uint64_t frame = 0;  // the frame these controls belong to; 0 before the first
  GUISkin skin;
  Color color = Color::white();
  int depth = 0;
  struct Group {
    Vec2 offset;  // GUI pixels of the group's corner
    Rect clip;
  };
  std::vector<Group> groups;
  std::string nextName;
  int unnamed = 0;           // text fields drawn this frame without a name
  bool pressClaimed = false; // a text field took this frame's left press
  // Keyboard focus, which outlives frames.
  std::string focus;
  bool focusNamed = false;
  size_t caret = 0;
  std::string caretOwner;
  Vec2 pressPosition[3];     // GUI pixels where each button last went down
};

struct UIService::Impl {
  ImDrawListSharedData shared;
  const UIFont* font = nullptr;
  std::unique_ptr<ImDrawList> canvasList;
  std::map<int, std::unique_ptr<ImDrawList>, std::greater<int>> guiLists;  // by depth, highest first
  std::vector<ImDrawList*> output;
  ImDrawData drawData;
  bool drawn = false;

  std::vector<Ref<UICanvas>> canvases;
  std::map<std::string, int, std::less<>> textureIds;
  std::vector<std::string> textureNames;  // id - 2

  // The pointer.
  Ref<SceneObject> hovered;
  std::vector<Ref<SceneObject>> hoveredChain;  // hovered and its parents
  struct Press {
    bool active = false;
    bool dragging = false;
    bool eligibleForClick = false;
    Vec2 position;
    Ref<SceneObject> downTarget, clickTarget, dragTarget;
  };
  Press presses[3];
  Ref<UIInputField> focused;

  GuiFrame gui;

  void ensureFont(World& world);
  void resetList(ImDrawList& list, float width, float height);
  // The immediate layer's frame, begun on its first call in a world frame.
  GuiFrame& guiFrame(World& world);
  ImDrawList& guiList(World& world, int depth);
};

}  // namespace norvo
