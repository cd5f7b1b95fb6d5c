#pragma once
// The screen's message and question pop-ups: a text with OK and Close, and the password
// question of a private match. A question remembers one action for each answer and forgets both
// once either is given, so an answer runs at most once however often it is pressed.
//
// A notice is a message with the way on as its two answers ("Retry", "Back to menu"). It may be
// raised while no pop-up is loaded (a failure during a scene change); it then waits for the next
// pop-up that wakes, so the player still reads it once the menu is up.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class PopUpInfo;
class PopUpPassword;
class UIText;

class Popup : public Component {
 public:
  using Action = std::function<void()>;
  struct Answer {
    std::string label;  // "" hides the button
    Action action;
  };
  struct Notice {
    std::string text;
    Answer first;
    Answer second;
  };

  Ref<PopUpInfo> PopupObject;
  Ref<PopUpPassword> PopupPasswordObject;
  Action callBack1Tmp;
  Action callBack2Tmp;

  // The live pop-ups of a world; none when its scenes carry none.
  static Popup* Pop(World& world);

  // Shows the notice on the world's pop-up, or keeps it for the next one that wakes.
  static void Tell(World& world, Notice notice);
  // The text and answer labels of the message pop-up while it is up, as the player reads them.
  static std::optional<Notice> Shown(World& world);

  void ShowPopup(std::string text);
  void ShowPopupPassword();
  void Asking(std::string header, Action callback1, Action callback2);
  void AskingPassword(std::string header, Action callback1, Action callback2);
  void Option1();
  void Option2();
  void HidePopup();
  void HidePopupPassword();

  void Awake() override;

 private:
  void show(Notice notice);
  PerInstance<std::string> okLabel_, closeLabel_;  // the scene's own labels, for plain questions
  PerInstance<float> okX_;                         // and the first button's place
};

class PopUpInfo : public Component {
 public:
  Ref<UIText> ContentText;
  Ref<Popup> popup;
  Ref<SceneObject> OkButton;     // relabelled or hidden by a notice
  Ref<SceneObject> CloseButton;

  void Ok();
  void Close();
};

}  // namespace norvo
