#pragma once
// The password question of a private match, on the pop-ups: the typed password, OK to join with
// it and Close to cancel. Each opening starts with an empty password.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class Popup;
class UIInputField;
class UIText;

class PopUpPassword : public Component {
 public:
  Ref<UIInputField> ServerNameText;  // where the password is typed
  Ref<UIText> HeaderText;            // the question asked
  std::string Password;
  Ref<Popup> popup;                  // found in the scene at start

  void SetPassword(std::string text);
  void Ok();
  void Close();

  void OnEnable() override;
  void Start() override;
};

}  // namespace norvo
