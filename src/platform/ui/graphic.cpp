#include "platform/ui/graphic.h"

#include "platform/engine/reflect.h"
#include "platform/ui/ui_internal.h"

namespace norvo {

NORVO_RECORD(Rect) {
  record.field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
}

NORVO_COMPONENT(UIGraphic, Component) {
  type.field("color", &UIGraphic::color).field("raycastTarget", &UIGraphic::raycastTarget);
}
NORVO_COMPONENT(UIImage, UIGraphic) { type.field("sprite", &UIImage::sprite); }
NORVO_COMPONENT(UIRawImage, UIGraphic) {
  type.field("texture", &UIRawImage::texture).field("uvRect", &UIRawImage::uvRect);
}

Color UIGraphic::drawnColor(const UINode& node) const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * node.alpha};
}

void UIImage::Paint(UIPainter& painter, const UINode& node) const {
  painter.Image(node, node.localRect, drawnColor(node), sprite, Rect{0, 0, 1, 1});
}

void UIRawImage::Paint(UIPainter& painter, const UINode& node) const {
  painter.Image(node, node.localRect, drawnColor(node), texture, uvRect);
}

}  // namespace norvo
