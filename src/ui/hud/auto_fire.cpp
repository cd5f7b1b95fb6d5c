#include "ui/hud/auto_fire.h"

#include "characters/character_system.h"
#include "characters/fps_controller.h"
#include "characters/local_player.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_service.h"
#include "platform/render/camera.h"
#include "platform/ui/graphic.h"

namespace norvo {

NORVO_COMPONENT(Raycast, Component) {
  type.fields<&Self::Barra, &Self::Camera, &Self::rangetiro, &Self::rangepick, &Self::TempoTotal,
              &Self::fpsControle>();
}

void Raycast::Update() {
  if (!Barra.get())
    if (SceneObject* found = world().Find("Barra")) Barra = Ref<UIImage>(found->GetComponent<UIImage>());
  const norvo::Camera* camera = Camera.get() ? Camera.get() : norvo::Camera::main(world());
  FPSController* fps = fpsControle.get();
  if (!fps)
    if (CharacterSystem* mine = LocalPlayerCharacter(world())) fps = mine->GetComponent<FPSController>();
  if (!camera || !fps) return;
  const Transform& eye = camera->transform();
  const auto hit = Physics::Raycast(eye.position(), eye.forward(), rangetiro);
  if (hit) fps->Trigger1(hit->collider && hit->collider->object().tag == "Atirar");
}

}  // namespace norvo
