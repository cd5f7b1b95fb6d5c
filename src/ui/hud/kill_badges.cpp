#include "ui/hud/kill_badges.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_COMPONENT(GUIKillBadge, Component) { type.fields<&Self::KillText>(); }
NORVO_COMPONENT(GUIKillBadgeManager, Component) {
  type.fields<&Self::killBadge, &Self::LifeTime, &Self::ShowLimit>().methods<&Self::PushKillText, &Self::PushText>();
}

void GUIKillBadgeManager::PushKillText(std::string killer, std::string victim, std::string killtype) {
  PushText(killer + " <color='#F0C200FF'>" + killtype + "</color> " + victim);
}

void GUIKillBadgeManager::PushText(std::string text) {
  SceneObject* templ = killBadge.get();
  if (!templ) return;
  SceneObject* copy = world().Instantiate(*templ, &object());
  copy->SetActive(true);
  GUIKillBadge* badge = copy->GetComponent<GUIKillBadge>();
  if (!badge) return;
  if (UIText* line = badge->KillText.get()) line->text = std::move(text);
  badge->timeTemp = world().time.time;
  badgeList.emplace_back(badge);
  // Marked rather than back-dated: a time of 0 would still be young in the first seconds of a run.
  if (static_cast<int>(badgeList.size()) > ShowLimit)
    if (GUIKillBadge* oldest = badgeList.front().get()) oldest->expired = true;
}

void GUIKillBadgeManager::Update() {
  const double now = world().time.time;
  std::erase_if(badgeList, [&](const Ref<GUIKillBadge>& ref) {
    GUIKillBadge* badge = ref.get();
    if (badge && !badge->expired && now - badge->timeTemp <= LifeTime) return false;
    if (badge) world().Destroy(&badge->object());
    return true;
  });
  const SceneObject* templ = killBadge.get();
  const UIRect* size = templ ? templ->GetComponent<UIRect>() : nullptr;
  if (!size) return;
  const float w = size->width(), h = size->height();
  for (size_t i = 0; i < badgeList.size(); ++i)
    if (GUIKillBadge* badge = badgeList[i].get()) {
      if (UIRect* rect = badge->GetComponent<UIRect>()) rect->anchoredPosition = {-w / 2, -(h * i + h / 2)};
      badge->transform().setLocalScale(templ->transform().localScale());
    }
}

}  // namespace norvo
