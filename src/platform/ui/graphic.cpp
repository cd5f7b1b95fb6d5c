/*
 * Registers the fields of the image widgets and turns each widget into one painter call, which
 * gets the node's own rectangle, the combined colour and the part of the image to show.
 */
#include "platform/ui/graphic.h"

#include "platform/engine/reflect.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

NORVO_RECORD(Rect) {
  record.fields<&Self::x, &Self::y, &Self::width, &Self::height>();
}

NORVO_COMPONENT(UIGraphic, Component) {
  type.fields<&Self::color, &Self::raycastTarget>();
}
NORVO_COMPONENT(UIImage, UIGraphic) { type.fields<&Self::sprite>(); }
NORVO_COMPONENT(UIRawImage, UIGraphic) {
  type.fields<&Self::texture, &Self::uvRect>();
}

// Group alpha scales only the alpha channel: 0.8 in `color`, 0.5 in the tint and 0.5 in the node
// give 0.2.
Color UIGraphic::drawnColor(const UINode& node) const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * node.alpha};
}

void UIImage::Paint(UIPainter& painter, const UINode& node) const {
  painter.Image(node, node.localRect, drawnColor(node), sprite.name(), Rect{0, 0, 1, 1});
}

void UIRawImage::Paint(UIPainter& painter, const UINode& node) const {
  painter.Image(node, node.localRect, drawnColor(node), texture.name(), uvRect);
}

}  // namespace norvo
