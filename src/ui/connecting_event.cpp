#include "ui/connecting_event.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(ConnectingEvent, Component) {
  type.fields<&Self::TextInfo, &Self::Timeout, &Self::Preloading>();
}

namespace {
float Now(World& world) { return static_cast<float>(world.time.realtimeSinceStartup); }
}  // namespace

void ConnectingEvent::OnEnable() {
  if (SceneObject* spinner = Preloading.get()) spinner->SetActive(true);
  conneted = false;
  timeTemp = Now(world());
  if (UIText* info = TextInfo.get()) info->text = "Connecting to server";
}

void ConnectingEvent::Update() {
  if (conneted || Now(world()) < timeTemp + Timeout) return;
  if (UIText* info = TextInfo.get()) info->text = "Connecting Time out";
  if (SceneObject* spinner = Preloading.get(); spinner && spinner->activeSelf()) spinner->SetActive(false);
}

}  // namespace norvo
