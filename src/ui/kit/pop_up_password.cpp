#include "ui/kit/pop_up_password.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/input_field.h"
#include "ui/kit/popup.h"

namespace norvo {

NORVO_COMPONENT(PopUpPassword, Component) {
  type.fields<&Self::ServerNameText, &Self::HeaderText>()
      .methods<&Self::SetPassword, &Self::Ok, &Self::Close>();
}

void PopUpPassword::Start() {
  if (!popup) popup = Ref<Popup>(Popup::Pop(world()));
}

void PopUpPassword::OnEnable() {
  Password.clear();
  if (UIInputField* field = ServerNameText.get()) field->SetTextWithoutNotify("");
}

void PopUpPassword::SetPassword(std::string text) { Password = std::move(text); }

void PopUpPassword::Ok() {
  if (Popup* p = popup ? popup.get() : Popup::Pop(world())) p->Option1();
}

void PopUpPassword::Close() {
  if (Popup* p = popup ? popup.get() : Popup::Pop(world())) p->Option2();
}

}  // namespace norvo
