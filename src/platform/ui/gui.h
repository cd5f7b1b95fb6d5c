#pragma once
// The immediate-mode layer, called from OnGUI: each call draws a control for this frame and
// answers at once (a button whether it was clicked, a text field its edited text). Rectangles
// are GUI pixels from the top-left corner of the screen, y down, offset by the open groups.
// Controls drawn later are on top; a lower `depth` puts a whole OnGUI's controls over those of
// a higher one (set it at the start of OnGUI; it stays until changed and is 0 at each frame's
// start, as are the skin and the colour).
//
// Keyboard focus: a left press in a text field focuses it, a press outside every text field
// takes the focus away, and FocusControl gives it to the text field drawn under a name given
// with SetNextControlName. The focused field edits its text with what is typed (text_edit.h).
// While the pointer is locked, the pointer does nothing to these controls.
#include <string>
#include <string_view>

#include "platform/math/color.h"
#include "platform/ui/rect.h"

namespace norvo {

struct GUIStyle {
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  Color textColor = Color::white();
  Color background = Color::clear();
  Color hoverBackground = Color::clear();   // under the pointer (buttons, text fields)
  Color activeBackground = Color::clear();  // pressed button, focused text field
  bool wordWrap = false;
  bool richText = true;
  float padding = 2;                        // between the edges and the text
};

// A skin read from data starts from the default one and changes what the data gives.
struct GUISkin {
  static GUIStyle DefaultLabel();      // white, wrapped, no background
  static GUIStyle DefaultButton();     // centred on grey
  static GUIStyle DefaultBox();        // centred at the top, on translucent black
  static GUIStyle DefaultTextField();  // left, on dark grey, never rich text
  GUIStyle label = DefaultLabel();
  GUIStyle button = DefaultButton();
  GUIStyle box = DefaultBox();
  GUIStyle textField = DefaultTextField();
};

namespace GUI {
void Label(const Rect& position, std::string_view text);
void Label(const Rect& position, std::string_view text, const GUIStyle& style);
bool Button(const Rect& position, std::string_view text);  // true in the frame of a click on it
bool Button(const Rect& position, std::string_view text, const GUIStyle& style);
void Box(const Rect& position, std::string_view text);
void Box(const Rect& position, std::string_view text, const GUIStyle& style);
void DrawTexture(const Rect& position, std::string_view texture);  // stretched, tinted by color()
// `maxLength` in characters; 0 for no limit.
std::string TextField(const Rect& position, std::string_view text, int maxLength = 0);
std::string TextField(const Rect& position, std::string_view text, int maxLength, const GUIStyle& style);

void SetNextControlName(std::string_view name);
void FocusControl(std::string_view name);
std::string GetNameOfFocusedControl();  // "" when no named control has the focus

void BeginGroup(const Rect& position);  // later rectangles are relative to it and clipped by it
void EndGroup();

const GUISkin& skin();
void SetSkin(const GUISkin& skin);
Color color();  // tints everything drawn
void SetColor(Color color);
int depth();
void SetDepth(int depth);
}  // namespace GUI

}  // namespace norvo
