#pragma once
// The rectangle of a widget. It sits inside its parent's rectangle: the anchors mark a box in
// the parent (as fractions of its size), the pivot is the point of this rectangle that the
// anchored position places relative to the pivot's point in that box, and sizeDelta is what
// the rectangle adds to the box's size. The object's transform adds its local scale (x, y) and
// its roll about the pivot; the transform's position is not used. Children draw after their
// parent and later siblings after earlier ones, so the last sibling is on top.
//
// Own space: origin at the pivot, y up, in canvas units. Screen: pixels, origin bottom-left.
#include <optional>

#include "platform/engine/component.h"
#include "platform/ui/rect.h"

namespace norvo {

class UICanvas;

class UIRect : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta{100, 100};

  Vec2 size() const;
  float width() const { return size().x; }
  float height() const { return size().y; }
  Rect rect() const;  // in own space
  // Keep the anchors and change sizeDelta so that the size becomes the one given.
  void SetSize(Vec2 size);
  void SetWidth(float width);
  void SetHeight(float height);

  Affine2 localToScreen() const;
  Vec2 screenPosition() const;  // where the pivot is on screen
  // Moves the anchored position so that the pivot lands on `screenPoint`.
  void SetScreenPosition(Vec2 screenPoint);
  std::optional<Vec2> ScreenToLocalPoint(Vec2 screenPoint) const;
  bool ContainsScreenPoint(Vec2 screenPoint) const;
  Rect screenBounds() const;  // the axis-aligned box around the rectangle on screen

  void SetAsLastSibling();  // on top of its siblings
  void SetAsFirstSibling();

  UIRect* parentRect() const;
  UICanvas* rootCanvas() const;  // the outermost canvas this is under (itself included)

  // The layout steps, shared by the accessors above and the frame's layout pass.
  Vec2 sizeIn(Vec2 parentSize) const;
  Rect rectIn(Vec2 parentSize) const;              // own rectangle inside a parent of that size
  Affine2 toParent(const Rect& parentRect) const;  // own space -> the parent's own space

 protected:
  // A root canvas takes its size and place from the screen instead of a parent.
  virtual bool screenDriven(Vec2& /*size*/, Affine2& /*toScreen*/) const { return false; }

 private:
  Vec2 parentSize() const;
};

// A widget as the frame's layout pass found it: where it is on screen, what clips it and how
// its groups fade and block it.
struct UINode {
  SceneObject* object = nullptr;
  UIRect* rect = nullptr;
  Affine2 toScreen;
  Rect localRect;
  Rect clip;                 // screen; widgets outside it are neither drawn nor hit
  bool clipped = false;      // whether `clip` applies
  float alpha = 1;           // product of the canvas groups above
  bool blocksRaycasts = true;
};

}  // namespace norvo
