#include "ui/hud/control_visibility.h"

#include <algorithm>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(EnableAndDisable, Component) { type.fields<&Self::watched, &Self::controls>(); }
NORVO_COMPONENT(enable, Component) { type.fields<&Self::EquipBaixo, &Self::PlayerHUD>(); }

void EnableAndDisable::Update() {
  if (!controls.get())
    if (SceneObject* found = world().Find("Controles-Mobile")) controls = found->ref();
  SceneObject* shown = controls.get();
  if (!shown) return;
  auto active = [](const Ref<SceneObject>& o) { return o.get() && o->activeSelf(); };
  if (std::any_of(watched.begin(), watched.end(), active)) shown->SetActive(false);
  if (!std::all_of(watched.begin(), watched.end(), active)) shown->SetActive(true);
}

void enable::show(bool shown) {
  for (const Ref<SceneObject>* o : {&EquipBaixo, &PlayerHUD})
    if (SceneObject* object = o->get()) object->SetActive(shown);
}

void enable::OnEnable() { show(false); }
void enable::OnDisable() { show(true); }

}  // namespace norvo
