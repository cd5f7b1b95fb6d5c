#include "ui/hud/kill_feed_popup.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(KillFeedPopup, Component) {
  type.fields<&Self::Frame, &Self::KillCount, &Self::Duration>().methods<&Self::Kill>();
}

void KillFeedPopup::Kill(std::string /*victim*/, std::string /*killer*/, int killcount, std::string /*killtype*/) {
  if (UIText* count = KillCount.get()) count->text = "击杀数 " + std::to_string(killcount);
  timeTmp = world().time.time;
  if (SceneObject* frame = Frame.get()) frame->SetActive(true);
}

void KillFeedPopup::Update() {
  SceneObject* frame = Frame.get();
  if (frame && frame->activeSelf() && world().time.time >= timeTmp + Duration) frame->SetActive(false);
}

}  // namespace norvo
