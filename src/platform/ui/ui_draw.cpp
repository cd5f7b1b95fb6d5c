// Drawing: the shared font atlas, text layout, the painter and the frame's draw data.
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/input/input_service.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/ui_draw_data.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

namespace {
constexpr const char* kChineseFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
// Glyphs are baked once at this size and scaled to each text's size.
constexpr float kBakedFontSize = 32;

// Texture ids are small numbers carried in ImGui's pointer-like type; they are never dereferenced
// here.
ImTextureID textureIdValue(intptr_t id) { return reinterpret_cast<ImTextureID>(id); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Collects the wanted characters, loads the Chinese font or the built-in fallback, then bakes the
// atlas. The ranges are kept in `f` because ImGui stores only a pointer to them and reads it when
// the atlas is built.
void buildFont(UIFont& f, World& world) {
  ImFontGlyphRangesBuilder ranges;
  ranges.AddRanges(f.atlas.GetGlyphRangesChineseSimplifiedCommon());
  const std::string extra = world.dataDir() + "/ui/glyphs.txt";
  // Adds characters that the common Chinese set lacks but the game's data needs.
  if (std::filesystem::exists(extra)) ranges.AddText(readFile(extra).c_str());
  ranges.BuildRanges(&f.ranges);

  ImFontConfig config;
  config.OversampleH = 1;  // CJK glyph counts make oversampling too costly in atlas space
  config.OversampleV = 1;
  config.PixelSnapH = true;
  if (std::filesystem::exists(kChineseFontPath)) {
    f.font = f.atlas.AddFontFromFileTTF(kChineseFontPath, kBakedFontSize, &config, f.ranges.Data);
    f.chinese = f.font != nullptr;
  }
  // Reached when the file is absent and also when loading it gave no font, so text can still be
  // drawn.
  if (!f.font) {
    world.log().Warning(std::string("Interface font ") + kChineseFontPath +
                        " is missing; Chinese text will show as '?'");
    ImFontConfig fallback;
    fallback.SizePixels = kBakedFontSize;
    f.font = f.atlas.AddFontDefault(&fallback);
  }
  f.atlas.Flags |= ImFontAtlasFlags_NoMouseCursors;
  f.atlas.TexDesiredWidth = 2048;
  f.atlas.Build();
  f.atlas.SetTexID(textureIdValue(kUIFontTextureId));
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  f.atlas.GetTexDataAsRGBA32(&pixels, &w, &h);  // converted once, so that readers share it
}
}  // namespace

// One font serves the whole process and is built on first use, by one thread while others wait.
// The first world passed in supplies the extra glyphs and receives the warning; later worlds get
// the same font.
const UIFont& SharedUIFont(World& world) {
  static std::once_flag once;
  static std::unique_ptr<UIFont> font;
  std::call_once(once, [&] {
    font = std::make_unique<UIFont>();
    buildFont(*font, world);
  });
  return *font;
}

ImU32 ToImColor(Color c) {
  // Adding 0.5 rounds to the nearest step instead of down: 0.196 * 255 is 49.98 and gives 50.
  auto q = [](float v) { return static_cast<ImU32>(mathf::Clamp01(v) * 255.0f + 0.5f); };
  return IM_COL32(q(c.r), q(c.g), q(c.b), q(c.a));
}

// ---- text -------------------------------------------------------------------------------

namespace {
size_t nextCharacter(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}
}  // namespace

// Strips the tags first, so the offsets of spans and lines all index L.plain and not the source.
// Each paragraph between line breaks is then cut into lines. Spans and lines are independent of
// each other: a coloured span may cross several lines, and drawText intersects the two.
TextLayout LayoutText(const ImFont& font, std::string_view text, const TextStyle& style, float wrapWidth) {
  TextLayout L;
  L.fontSize = style.fontSize;
  L.lineHeight = style.fontSize * style.lineSpacing;
  if (style.richText) {
    for (auto& run : ParseRichText(text)) {
      L.spans.push_back({L.plain.size(), L.plain.size() + run.text.size(), run.color});
      L.plain += run.text;
    }
  } else {
    L.plain = std::string(text);
    L.spans.push_back({0, L.plain.size(), std::nullopt});
  }
  const std::string& s = L.plain;
  const char* base = s.data();
  const bool wrap = style.wordWrap && wrapWidth > 0;
  // ImGui's wrap function takes a scale relative to the baked size: a text of size 16 in a font
  // baked at 32 uses 0.5.
  const float scale = style.fontSize / font.FontSize;
  // FLT_MAX and a wrap width of 0 turn off ImGui's own limits, so this is the plain width of the
  // bytes [b, e).
  auto width = [&](size_t b, size_t e) { return font.CalcTextSizeA(style.fontSize, FLT_MAX, 0, base + b, base + e).x; };
  size_t p = 0;
  while (true) {
    size_t paragraphEnd = s.find('\n', p);
    if (paragraphEnd == std::string::npos) paragraphEnd = s.size();
    size_t q = p;
    // Runs at least once, so an empty paragraph still yields a line. Empty text has one line for
    // the caret to stand on, and "a\n" has two.
    do {
      size_t end = paragraphEnd;
      if (wrap && q < paragraphEnd) {
        end = static_cast<size_t>(font.CalcWordWrapPositionA(scale, base + q, base + paragraphEnd, wrapWidth) - base);
        // When not even one character fits, take one anyway; otherwise q would never advance and
        // the loop would not end.
        if (end <= q) end = nextCharacter(s, q);
      }
      L.lines.push_back({q, end, width(q, end)});
      // Spaces at a wrap are skipped, so that the next line does not start indented. Without
      // wrapping they are kept.
      q = end;
      while (wrap && q < paragraphEnd && s[q] == ' ') ++q;
    } while (q < paragraphEnd);
    if (paragraphEnd >= s.size()) break;
    p = paragraphEnd + 1;
  }
  return L;
}

// ---- the painter ------------------------------------------------------------------------

ImTextureID UIPainter::texture(std::string_view name) { return textureIdValue(ui_.textureId(name)); }

void UIPainter::Image(const UINode& node, const Rect& local, Color color, std::string_view textureName,
                      const Rect& uv) {
  // Each corner is transformed by itself, so a rotated or skewed node is drawn as such and not as
  // its bounding box.
  const ImVec2 topLeft = toWindow(node.toScreen.apply({local.xMin(), local.yMax()}));
  const ImVec2 topRight = toWindow(node.toScreen.apply({local.xMax(), local.yMax()}));
  const ImVec2 bottomRight = toWindow(node.toScreen.apply({local.xMax(), local.yMin()}));
  const ImVec2 bottomLeft = toWindow(node.toScreen.apply({local.xMin(), local.yMin()}));
  if (textureName.empty()) {
    // A plain fill samples the atlas's white pixel, so it shares the texture used by text and can
    // be batched with it.
    const ImVec2 white = font_.atlas.TexUvWhitePixel;
    list_.AddImageQuad(textureIdValue(kUIFontTextureId), topLeft, topRight, bottomRight, bottomLeft, white, white,
                       white, white, ToImColor(color));
    return;
  }
  // Texture space has y up from the bottom; image rows start at the top.
  const float u0 = uv.xMin(), u1 = uv.xMax(), vTop = 1 - uv.yMax(), vBottom = 1 - uv.yMin();
  // For the upper half of a texture, uv y from 0.5 to 1, vTop is 0 and vBottom is 0.5.
  list_.AddImageQuad(texture(textureName), topLeft, topRight, bottomRight, bottomLeft, {u0, vTop}, {u1, vTop},
                     {u1, vBottom}, {u0, vBottom}, ToImColor(color));
}

void UIPainter::FillGui(const Rect& gui, Color color, std::string_view textureName) {
  if (color.a <= 0) return;
  // Gui rectangles already have y down from the top, so nothing is flipped here.
  const ImVec2 a{gui.xMin(), gui.yMin()}, b{gui.xMax(), gui.yMax()};
  if (textureName.empty()) {
    const ImVec2 white = font_.atlas.TexUvWhitePixel;
    list_.AddImage(textureIdValue(kUIFontTextureId), a, b, white, white, ToImColor(color));
  } else {
    list_.AddImage(texture(textureName), a, b, {0, 0}, {1, 1}, ToImColor(color));
  }
}

void UIPainter::Text(const UINode& node, const Rect& local, std::string_view text, const TextStyle& style,
                     int caret) {
  const Rect screen = BoundsOf(node.toScreen, local);
  // Screen space has y up, gui space y down. On a screen 600 high, a box from y = 100 to 150 gets
  // its top at 600 - 150 = 450.
  const Rect bounds{screen.xMin(), screenHeight_ - screen.yMax(), screen.width, screen.height};
  // Text stays upright; it grows with the widget's vertical scale.
  Vec2 up = node.toScreen.applyVector({0, 1});
  TextStyle scaled = style;
  // The length of the transformed unit vector is the vertical scale, whatever the rotation: size
  // 14 at scale 2 is drawn at 28.
  scaled.fontSize = style.fontSize * up.magnitude();
  // Text this small would be unreadable, and a size of zero would come from a node scaled to
  // nothing.
  if (scaled.fontSize <= 0.5f) return;
  drawText(bounds, text, scaled, caret);
}

void UIPainter::TextGui(const Rect& gui, std::string_view text, const TextStyle& style, int caret) {
  drawText(gui, text, style, caret);
}

// Lays the text out in gui space, places the block vertically, then draws each line as one piece
// per colour span. The caret goes on the first line whose byte range contains it.
void UIPainter::drawText(const Rect& box, std::string_view text, const TextStyle& style, int caret) {
  const ImFont& font = *font_.font;
  const TextLayout L = LayoutText(font, text, style, box.width);
  const char* base = L.plain.data();
  float y = box.yMin();
  switch (style.alignment) {
    case TextAlignment::MiddleLeft:
    case TextAlignment::MiddleCenter:
    // Text taller than the box gives a negative offset and sticks out equally above and below.
    case TextAlignment::MiddleRight: y = box.yMin() + (box.height - L.height()) / 2; break;
    case TextAlignment::LowerLeft:
    case TextAlignment::LowerCenter:
    case TextAlignment::LowerRight: y = box.yMax() - L.height(); break;
    default: break;
  }
  // A negative caret means none, so it counts as already drawn.
  bool caretDrawn = caret < 0;
  for (const auto& line : L.lines) {
    float x = box.xMin();
    switch (style.alignment) {
      case TextAlignment::UpperCenter:
      case TextAlignment::MiddleCenter:
      case TextAlignment::LowerCenter: x = box.xMin() + (box.width - line.width) / 2; break;
      case TextAlignment::UpperRight:
      case TextAlignment::MiddleRight:
      case TextAlignment::LowerRight: x = box.xMax() - line.width; break;
      default: break;
    }
    // Whole pixel positions keep the glyphs sharp; centring can give halves.
    const float lineX = std::round(x), lineY = std::round(y);
    float penX = lineX;
    for (const auto& span : L.spans) {
      // The part of the span on this line: span [4, 12) and line [0, 9) give [4, 9). An empty
      // result means that the span lies on other lines.
      const size_t b = std::max(span.begin, line.begin), e = std::min(span.end, line.end);
      if (b >= e) continue;
      Color c = style.color;
      // A tag replaces the colour, but its alpha is multiplied by the text's, so that coloured
      // words fade with the rest: 0.5 * 0.5 gives 0.25.
      if (span.color) c = {span.color->r, span.color->g, span.color->b, span.color->a * style.color.a};
      list_.AddText(&font, L.fontSize, {penX, lineY}, ToImColor(c), base + b, base + e);
      penX += font.CalcTextSizeA(L.fontSize, FLT_MAX, 0, base + b, base + e).x;
    }
    const auto caretAt = static_cast<size_t>(std::max(caret, 0));
    // The end is included so that the caret can stand after the last character. Where a line is
    // broken without a space, its end is also the next line's start, and caretDrawn keeps the
    // caret from appearing twice.
    if (!caretDrawn && caretAt >= line.begin && caretAt <= line.end) {
      const float cx = lineX + font.CalcTextSizeA(L.fontSize, FLT_MAX, 0, base + line.begin, base + caretAt).x;
      list_.AddLine({cx, lineY}, {cx, lineY + L.lineHeight}, ToImColor(style.color), 1.0f);
      caretDrawn = true;
    }
    y += L.lineHeight;
  }
}

void UIPainter::PushClipScreen(const Rect& screen) {
  // Flipping y swaps the edges: yMax becomes the top, as ImGui wants the smaller corner first. The
  // final `true` intersects with the current clip, so nested clips can only shrink.
  list_.PushClipRect({screen.xMin(), screenHeight_ - screen.yMax()}, {screen.xMax(), screenHeight_ - screen.yMin()},
                     true);
}

void UIPainter::PushClipGui(const Rect& gui) { list_.PushClipRect({gui.xMin(), gui.yMin()}, {gui.xMax(), gui.yMax()}, true); }

// ---- the frame's lists ------------------------------------------------------------------

void UIService::Impl::ensureFont(World& world) {
  if (font) return;
  font = &SharedUIFont(world);
  // Draw lists read their font, white pixel and flags from `shared`. It must be filled before use
  // and outlive canvasList, which keeps a pointer to it.
  shared.Font = font->font;
  shared.FontSize = font->font->FontSize;
  shared.TexUvWhitePixel = font->atlas.TexUvWhitePixel;
  shared.TexUvLines = font->atlas.TexUvLines;
  // AllowVtxOffset lets a list exceed 65536 vertices with 16-bit indices; the renderer must then
  // honour each command's VtxOffset.
  shared.InitialFlags = ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedLinesUseTex |
                        ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
  shared.SetCircleTessellationMaxError(0.30f);
  canvasList = std::make_unique<ImDrawList>(&shared);
}

void UIService::Impl::resetList(ImDrawList& list, float width, float height) {
  // Must come before PushClipRectFullScreen, which reads it.
  shared.ClipRectFullscreen = ImVec4(0, 0, width, height);
  list._ResetForNewFrame();
  list.PushTextureID(textureIdValue(kUIFontTextureId));
  list.PushClipRectFullScreen();
}

void UIService::drawFrame() {
  Impl& d = *impl_;
  // Creates canvasList on the first frame, so it has to precede resetList.
  d.ensureFont(world());
  const auto width = static_cast<float>(input_.screenWidth());
  const auto height = static_cast<float>(input_.screenHeight());
  d.resetList(*d.canvasList, width, height);
  UIPainter painter(*d.canvasList, *d.font, *this, height);
  for (UICanvas* canvas : canvases())
    for (const UINode& node : Layout(*canvas))
      for (UIGraphic* g : node.object->GetComponents<UIGraphic>()) {
        if (!g->isActiveAndEnabled()) continue;
        // Pushed and popped around each graphic, so that one node's clip does not leak into the
        // next.
        if (node.clipped) painter.PushClipScreen(node.clip);
        g->Paint(painter, node);
        if (node.clipped) painter.PopClip();
      }

  // A left press that no text field took ends the immediate layer's keyboard focus.
  const uint64_t frame = world().time.frameCount;
  // pressClaimed counts only if it was set in this frame; a claim left from an earlier one is
  // ignored.
  if (!input_.cursorLocked() && input_.GetMouseButtonDown(0) && !(d.gui.frame == frame && d.gui.pressClaimed)) {
    d.gui.focus.clear();
    d.gui.focusNamed = false;
  }

  d.output.clear();
  auto add = [&](ImDrawList& list) {
    // Drops a trailing command without indices, so that a list with nothing drawn can be left out.
    list._PopUnusedDrawCmd();
    if (list.CmdBuffer.Size > 0 && list.VtxBuffer.Size > 0) d.output.push_back(&list);
  };
  add(*d.canvasList);
  // Immediate lists come after the canvases and so lie on top. Lists not refilled this frame are
  // stale and stay out.
  if (d.gui.frame == frame)
    for (auto& [depth, list] : d.guiLists) add(*list);
  ImDrawData& out = d.drawData;
  out.Clear();
  out.Valid = true;
  // Points into d.output, which must not change until the next drawFrame rebuilds both.
  out.CmdLists = d.output.data();
  out.CmdListsCount = static_cast<int>(d.output.size());
  for (ImDrawList* list : d.output) {
    out.TotalVtxCount += list->VtxBuffer.Size;
    out.TotalIdxCount += list->IdxBuffer.Size;
  }
  out.DisplayPos = ImVec2(0, 0);
  out.DisplaySize = ImVec2(width, height);
  out.FramebufferScale = ImVec2(1, 1);
  d.drawn = true;
}

// ---- the renderer's view ----------------------------------------------------------------

const ImDrawData* UIDrawData(World& world) {
  auto* ui = world.findService<UIService>();
  // Null until the first drawFrame has finished. The result belongs to the service and is
  // rewritten by each later frame.
  return ui && ui->impl().drawn ? &ui->impl().drawData : nullptr;
}

const std::string* UITextureName(World& world, intptr_t id) {
  auto* ui = world.findService<UIService>();
  return ui ? ui->textureName(static_cast<int>(id)) : nullptr;
}

UIFontAtlasPixels UIFontAtlas(World& world) {
  // ImGui's getter is not const, but buildFont has already converted the pixels, so this call only
  // returns the stored ones. They belong to the atlas, and the caller must not free them.
  auto& font = const_cast<UIFont&>(SharedUIFont(world));
  UIFontAtlasPixels out;
  unsigned char* pixels = nullptr;
  font.atlas.GetTexDataAsRGBA32(&pixels, &out.width, &out.height);
  out.rgba = pixels;
  return out;
}

}  // namespace norvo
