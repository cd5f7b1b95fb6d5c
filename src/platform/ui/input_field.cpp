/*
 * Runs the edit cycle of the text input widget. ActivateInputField takes the focus from the
 * UIService, ProcessTyping applies the typed input, and DeactivateInputField gives the focus back
 * and ends the edit. The service holds the focus, so isFocused asks it each time. refreshDisplay
 * carries the text, caret and placeholder state over to the components that show them.
 */
#include "platform/ui/input_field.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text_edit.h"
#include "platform/ui/ui_service.h"

namespace norvo {

NORVO_ENUM(InputContentType, {{"Standard", InputContentType::Standard},
                              {"IntegerNumber", InputContentType::IntegerNumber},
                              {"DecimalNumber", InputContentType::DecimalNumber},
                              {"Password", InputContentType::Password}});

NORVO_COMPONENT(UIInputField, Component) {
  type.fields<&Self::text, &Self::textComponent, &Self::placeholder, &Self::characterLimit, &Self::contentType,
              &Self::interactable, &Self::onValueChanged, &Self::onEndEdit>()
      .methods<&Self::SetText, &Self::ActivateInputField, &Self::DeactivateInputField>();
}

void UIInputField::SetText(std::string value) {
  // Equal text stops here, so a listener that sets the same value again does not start an endless
  // round of events.
  if (value == text) return;
  text = std::move(value);
  refreshDisplay();
  onValueChanged.Invoke(text);
}

void UIInputField::SetTextWithoutNotify(std::string value) {
  text = std::move(value);
  refreshDisplay();
}

bool UIInputField::isFocused() const {
  auto* ui = world().findService<UIService>();
  return ui && ui->focusedField() == this;
}

void UIInputField::ActivateInputField() {
  // A field that already has the focus is left alone, which keeps a second press from moving the
  // caret to the end.
  if (!isActiveAndEnabled() || !interactable || !IsInteractableInGroups(object()) || isFocused()) return;
  world().service<UIService>().SetFocusedField(this);
  *caret_ = text.size();
  refreshDisplay();
}

void UIInputField::DeactivateInputField() {
  auto* ui = world().findService<UIService>();
  if (!ui) return;
  // The service calls back here once the focus has moved on; the edit ends then.
  if (ui->focusedField() == this) {
    ui->SetFocusedField(nullptr);
    // Going on from here would raise onEndEdit a second time for the same edit.
    return;
  }
  refreshDisplay();
  onEndEdit.Invoke(text);
}

bool UIInputField::accepts(char32_t c, const std::string& current, size_t caret) const {
  const bool digit = c >= '0' && c <= '9';
  // With "12", a '-' is accepted at caret 0 and refused at caret 1. Characters are judged singly,
  // so a lone "-" or "." can stand as the text, and code that parses it must cope with that.
  const bool sign = c == '-' && caret == 0 && (current.empty() || current[0] != '-');
  switch (contentType) {
    case InputContentType::IntegerNumber: return digit || sign;
    case InputContentType::DecimalNumber: return digit || sign || (c == '.' && current.find('.') == std::string::npos);
    default: return true;
  }
}

void UIInputField::ProcessTyping(const std::vector<TypedInput>& typed) {
  if (!interactable || typed.empty()) return;
  std::string edited = text;
  // `text` is public and may have become shorter since the last edit, so the caret is brought back
  // inside it.
  size_t caret = std::min(*caret_, edited.size());
  TextEditOutcome outcome =
      ApplyTyping(edited, caret, typed, characterLimit,
                  [this](char32_t c, const std::string& current, size_t at) { return accepts(c, current, at); });
  *caret_ = caret;
  if (outcome.changed) {
    text = std::move(edited);
    // Text, caret and display are settled before listeners run, since a listener may itself call
    // SetText.
    refreshDisplay();
    onValueChanged.Invoke(text);
  } else {
    refreshDisplay();
  }
  // Comes last so that onEndEdit follows onValueChanged and carries the final text.
  if (outcome.submitted || outcome.cancelled) DeactivateInputField();
}

void UIInputField::refreshDisplay() {
  const bool focused = isFocused();
  if (UIText* t = textComponent.get()) {
    // What players type is never read as tags.
    t->richText = false;
    t->text = contentType == InputContentType::Password ? std::string(CountCharacters(text), '*') : text;
    size_t caret = std::min(*caret_, text.size());
    // The caret is a byte offset, but the mask has one star per character: after a single two-byte
    // character, caret 2 becomes 1.
    if (contentType == InputContentType::Password) caret = CountCharacters(text.substr(0, caret));
    t->SetCaret(focused ? static_cast<int>(caret) : -1);
  }
  if (UIGraphic* p = placeholder.get()) p->SetEnabled(text.empty() && !focused);
}

void UIInputField::Start() { refreshDisplay(); }

// Public fields can change without SetText, so the display is renewed every frame.
void UIInputField::LateUpdate() { refreshDisplay(); }

void UIInputField::OnDisable() {
  if (isFocused()) DeactivateInputField();
}

void UIInputField::OnPointerDown(PointerEventData& e) {
  if (e.button == 0) ActivateInputField();
}

}  // namespace norvo
