#include "ui/kit/popup.h"

#include "ui/kit/pop_up_password.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_COMPONENT(Popup, Component) {
  type.singleton();
  type.fields<&Self::PopupObject, &Self::PopupPasswordObject>()
      .methods<&Self::ShowPopup, &Self::ShowPopupPassword, &Self::Option1, &Self::Option2, &Self::HidePopup,
               &Self::HidePopupPassword>();
}

NORVO_COMPONENT(PopUpInfo, Component) {
  type.fields<&Self::ContentText, &Self::popup, &Self::OkButton, &Self::CloseButton>()
      .methods<&Self::Ok, &Self::Close>();
}

namespace {
void Show(Component* c, bool shown) {
  if (c) c->object().SetActive(shown);
}

// A notice raised while no pop-up was loaded.
struct WaitingNotice {
  std::optional<Popup::Notice> notice;
};

// The label a button shows, and whether it shows at all.
void Label(SceneObject* button, const std::string& label) {
  if (!button) return;
  button->SetActive(!label.empty());
  if (UIText* text = button->GetComponentInChildren<UIText>(true); text && !label.empty()) text->text = label;
}

std::string LabelOf(SceneObject* button) {
  if (!button || !button->activeSelf()) return "";
  UIText* text = button->GetComponentInChildren<UIText>(true);
  return text ? text->text : "";
}
}  // namespace

Popup* Popup::Pop(World& world) { return world.Singleton<Popup>(); }

void Popup::Awake() {
  if (PopUpInfo* info = PopupObject.get(); info && !info->popup) info->popup = Ref<Popup>(this);
  if (PopUpInfo* info = PopupObject.get()) {
    if (const UIRect* rect = info->OkButton ? info->OkButton->GetComponent<UIRect>() : nullptr)
      *okX_ = rect->anchoredPosition.x;
    *okLabel_ = LabelOf(info->OkButton.get());
    *closeLabel_ = LabelOf(info->CloseButton.get());
  }
  HidePopup();
  HidePopupPassword();
  if (auto& waiting = world().local<WaitingNotice>().notice) {
    Notice notice = std::move(*waiting);
    waiting.reset();
    show(std::move(notice));
  }
}

void Popup::Tell(World& world, Notice notice) {
  if (Popup* popup = Pop(world); popup && popup->PopupObject)
    popup->show(std::move(notice));
  else
    world.local<WaitingNotice>().notice = std::move(notice);
}

void Popup::show(Notice notice) {
  const std::string ok = notice.first.label, close = notice.second.label;
  Asking(std::move(notice.text), std::move(notice.first.action), std::move(notice.second.action));
  if (PopUpInfo* info = PopupObject.get()) {
    Label(info->OkButton.get(), ok);
    Label(info->CloseButton.get(), close);
    // One answer alone stands in the middle.
    if (UIRect* rect = info->OkButton ? info->OkButton->GetComponent<UIRect>() : nullptr; rect && close.empty())
      rect->anchoredPosition.x = 0;
  }
}

std::optional<Popup::Notice> Popup::Shown(World& world) {
  Popup* popup = Pop(world);
  PopUpInfo* info = popup ? popup->PopupObject.get() : nullptr;
  if (!info || !info->object().activeInHierarchy()) return std::nullopt;
  Notice shown;
  if (UIText* content = info->ContentText.get()) shown.text = content->text;
  shown.first.label = LabelOf(info->OkButton.get());
  shown.second.label = LabelOf(info->CloseButton.get());
  return shown;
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
  if (PopUpInfo* info = PopupObject.get()) {
    if (UIRect* rect = info->OkButton ? info->OkButton->GetComponent<UIRect>() : nullptr) rect->anchoredPosition.x = *okX_;
    Label(info->OkButton.get(), *okLabel_);
    Label(info->CloseButton.get(), *closeLabel_);
  }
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
