#pragma once
// A one-line text input. A left press on it gives it the keyboard focus (a press anywhere else
// takes it away); while focused, what is typed edits `text` at the caret and raises
// onValueChanged with the new text; Return, Escape or losing the focus ends the edit and raises
// onEndEdit. The text component shows the text (masked for passwords, never as rich text) with
// the caret; the placeholder shows while the text is empty.
#include <string>
#include <vector>

#include "platform/input/input_service.h"
#include "platform/ui/events.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace norvo {

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Password };

class UIInputField : public Component, public PointerDownHandler {
 public:
  std::string text;  // assign through SetText to raise onValueChanged
  Ref<UIText> textComponent;
  Ref<UIGraphic> placeholder;
  int characterLimit = 0;  // 0: no limit
  InputContentType contentType = InputContentType::Standard;
  bool interactable = true;
  UITextEvent onValueChanged;
  UITextEvent onEndEdit;

  // Raises onValueChanged when the text changes.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  bool isFocused() const;
  void ActivateInputField();
  void DeactivateInputField();
  // What was typed this frame; the interface service hands it to the focused field.
  void ProcessTyping(const std::vector<TypedInput>& typed);

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& e) override;

 private:
  bool accepts(char32_t c, const std::string& current, size_t caret) const;
  void refreshDisplay();
  PerInstance<size_t> caret_;
};

}  // namespace norvo
