#include "ui/kit/popup.h"

#include "ui/kit/pop_up_password.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(Popup, Component) {
  type.singleton();
  type.fields<&Self::PopupObject, &Self::PopupPasswordObject>()
      .methods<&Self::ShowPopup, &Self::ShowPopupPassword, &Self::Option1, &Self::Option2, &Self::HidePopup,
               &Self::HidePopupPassword>();
}

NORVO_COMPONENT(PopUpInfo, Component) {
  type.fields<&Self::ContentText, &Self::popup>().methods<&Self::Ok, &Self::Close>();
}

namespace {
void Show(Component* c, bool shown) {
  if (c) c->object().SetActive(shown);
}
}  // namespace

Popup* Popup::Pop(World& world) { return world.Singleton<Popup>(); }

void Popup::Awake() {
  if (PopUpInfo* info = PopupObject.get(); info && !info->popup) info->popup = Ref<Popup>(this);
  HidePopup();
  HidePopupPassword();
}

void Popup::HidePopup() { Show(PopupObject.get(), false); }
void Popup::HidePopupPassword() { Show(PopupPasswordObject.get(), false); }

void Popup::ShowPopup(std::string text) {
  PopUpInfo* info = PopupObject.get();
  if (!info) return;
  if (UIText* content = info->ContentText.get()) content->text = std::move(text);
  Show(info, true);
}

void Popup::ShowPopupPassword() {
  world().log().Info("Showpassword");
  Show(PopupPasswordObject.get(), true);
}

void Popup::Asking(std::string header, Action callback1, Action callback2) {
  ShowPopup(std::move(header));
  callBack1Tmp = std::move(callback1);
  callBack2Tmp = std::move(callback2);
}

void Popup::AskingPassword(std::string header, Action callback1, Action callback2) {
  if (PopUpPassword* password = PopupPasswordObject.get())
    if (UIText* shown = password->HeaderText.get()) shown->text = std::move(header);
  ShowPopupPassword();
  callBack1Tmp = std::move(callback1);
  callBack2Tmp = std::move(callback2);
}

// The action is taken out before it runs: it may ask the next question.
void Popup::Option1() {
  Action action = std::move(callBack1Tmp);
  callBack1Tmp = nullptr;
  callBack2Tmp = nullptr;
  if (action) action();
}

void Popup::Option2() {
  Action action = std::move(callBack2Tmp);
  callBack1Tmp = nullptr;
  callBack2Tmp = nullptr;
  if (action) action();
}

void PopUpInfo::Ok() {
  Popup* owner = popup.get();
  object().SetActive(false);
  if (owner) owner->Option1();
}

void PopUpInfo::Close() {
  Popup* owner = popup.get();
  object().SetActive(false);
  if (owner) owner->Option2();
}

}  // namespace norvo
