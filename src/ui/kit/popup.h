#pragma once
// The screen's message and question pop-ups: a text with OK and Close, and the password
// question of a private match. A question remembers one action for each answer and forgets both
// once either is given, so an answer runs at most once however often it is pressed.
#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class PopUpInfo;
class PopUpPassword;
class UIText;

class Popup : public Component {
 public:
  using Action = std::function<void()>;

  Ref<PopUpInfo> PopupObject;
  Ref<PopUpPassword> PopupPasswordObject;
  Action callBack1Tmp;
  Action callBack2Tmp;

  // The live pop-ups of a world; none when its scenes carry none.
  static Popup* Pop(World& world);

  void ShowPopup(std::string text);
  void ShowPopupPassword();
  void Asking(std::string header, Action callback1, Action callback2);
  void AskingPassword(std::string header, Action callback1, Action callback2);
  void Option1();
  void Option2();
  void HidePopup();
  void HidePopupPassword();

  void Awake() override;
};

class PopUpInfo : public Component {
 public:
  Ref<UIText> ContentText;
  Ref<Popup> popup;

  void Ok();
  void Close();
};

}  // namespace norvo
