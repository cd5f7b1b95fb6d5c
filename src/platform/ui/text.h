#pragma once
// A text widget: UTF-8 text (Chinese included) laid out in its rectangle at a font size, with
// alignment, word wrap and the colour tags of rich_text.h.
#include <string>

#include "platform/ui/graphic.h"

namespace norvo {

class UIText : public UIGraphic {
 public:
  UIText() { color = {0.196f, 0.196f, 0.196f, 1}; }

  std::string text;
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool richText = true;
  bool wordWrap = true;      // break lines at the rectangle's width
  float lineSpacing = 1;     // line height as a multiple of the font size

  // Where an input field shows its caret: a byte offset into `text`, or -1 for none.
  int caret() const { return *caretPlusOne_ - 1; }
  void SetCaret(int byteOffset) { *caretPlusOne_ = byteOffset + 1; }

  void Paint(UIPainter& painter, const UINode& node) const override;

 private:
  PerInstance<int> caretPlusOne_;  // 0 for none, so that every copy starts without one
};

}  // namespace norvo
