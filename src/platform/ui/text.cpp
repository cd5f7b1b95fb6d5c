/*
 * Paints a text widget by turning its fields into a TextStyle and handing that, with the node's
 * rectangle, to the painter. Layout, tag parsing and glyph output happen in UIPainter, so nothing
 * is cached here between frames.
 */
#include "platform/ui/text.h"

#include "platform/engine/reflect.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

NORVO_ENUM(TextAlignment, {{"UpperLeft", TextAlignment::UpperLeft},
                           {"UpperCenter", TextAlignment::UpperCenter},
                           {"UpperRight", TextAlignment::UpperRight},
                           {"MiddleLeft", TextAlignment::MiddleLeft},
                           {"MiddleCenter", TextAlignment::MiddleCenter},
                           {"MiddleRight", TextAlignment::MiddleRight},
                           {"LowerLeft", TextAlignment::LowerLeft},
                           {"LowerCenter", TextAlignment::LowerCenter},
                           {"LowerRight", TextAlignment::LowerRight}});

NORVO_COMPONENT(UIText, UIGraphic) {
  // The caret is not registered with these fields: it is per-instance state, set through SetCaret.
  type.fields<&Self::text, &Self::fontSize, &Self::alignment, &Self::richText, &Self::wordWrap, &Self::lineSpacing>();
}

void UIText::Paint(UIPainter& painter, const UINode& node) const {
  TextStyle style;
  style.fontSize = static_cast<float>(fontSize);
  style.alignment = alignment;
  style.color = drawnColor(node);
  style.wordWrap = wordWrap;
  style.richText = richText;
  style.lineSpacing = lineSpacing;
  // The rectangle goes in the node's own space; the painter maps it to the screen.
  painter.Text(node, node.localRect, text, style, caret());
}

}  // namespace norvo
