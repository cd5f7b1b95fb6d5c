#pragma once
// Widgets that draw something in their rectangle and that the pointer can hit: solid or
// textured images. Textures and sprites are named; the renderer loads them by name. The
// drawn colour is `color` times the tint a button gives it times the alpha of the groups
// above.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/data.h"
#include "platform/math/color.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

class UIPainter;

class UIGraphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // false: the pointer passes through to what is below

  Color tint() const { return tint_; }
  void SetTint(Color tint) { tint_ = tint; }
  // Draws into the frame's draw lists; `node` says where the layout pass put it.
  virtual void Paint(UIPainter& painter, const UINode& node) const = 0;

 protected:
  Color drawnColor(const UINode& node) const;

 private:
  Color tint_ = Color::white();
};

// A sprite (or a plain colour without one) stretched over the rectangle.
class UIImage : public UIGraphic {
 public:
  AssetName<kTextureAsset> sprite;
  void Paint(UIPainter& painter, const UINode& node) const override;
};

// A part of a texture, given as a rectangle in texture space (0..1, y up from the bottom).
class UIRawImage : public UIGraphic {
 public:
  AssetName<kTextureAsset> texture;
  Rect uvRect{0, 0, 1, 1};
  void Paint(UIPainter& painter, const UINode& node) const override;
};

}  // namespace norvo
