/*
 * Decides each frame, in LateUpdate, which cameras and body parts are active for the current View.
 * It makes the orbit camera if one is due, switches cameras and body, tells the head's camera
 * which view it serves, and last moves the head to the body state's offset. SwithView only changes
 * View, so its effect shows at the next LateUpdate.
 */
#include "characters/player_view.h"

#include "characters/character_system.h"
#include "characters/fps_camera.h"
#include "characters/orbit_camera.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_ENUM(PlayerViewType, {{"FirstVeiw", PlayerViewType::FirstVeiw},
                            {"ThirdView", PlayerViewType::ThirdView},
                            {"FreeView", PlayerViewType::FreeView},
                            {"None", PlayerViewType::None}});

NORVO_COMPONENT(PlayerView, Component) {
  type.fields<&Self::FPSCamera, &Self::FreeCamera, &Self::PlayerObjects, &Self::freeCamera, &Self::OrbitDistance,
              &Self::View, &Self::character>()
      .methods<&Self::SwithView, &Self::SwithViewSide, &Self::hidePlayerObjects>();
}

void PlayerView::Awake() {
  GetComponentUnlessSet(character);
  if (!FPSCamera) FPSCamera = Ref<norvo::FPSCamera>(GetComponentInChildren<norvo::FPSCamera>(true));
}

bool PlayerView::IsLocalPlayers() const {
  CharacterSystem* c = character.get();
  return c && c->IsMine;
}

// Made once the character is known to be the local player's: that is known only after its first
// frame, and a character can be handed to the local player later.
void PlayerView::MakeFreeCamera() {
  SceneObject* templ = FreeCamera.get();
  // An orbit camera that is already set stops a second one from being made, which lets this run
  // every frame.
  if (freeCamera || !templ || !IsLocalPlayers()) return;
  freeCamera = Ref<SceneObject>(world().Instantiate(*templ, transform().position(), Quat::identity()));
}

void PlayerView::LateUpdate() {
  MakeFreeCamera();
  // This follows View alone; UpdateView comes after it and turns the camera off again on
  // characters that are not the local player's.
  if (SceneObject* free = freeCamera.get()) free->SetActive(View == PlayerViewType::FreeView);
  UpdateView();
  if (norvo::FPSCamera* head = FPSCamera.get()) {
    head->IsThirdView = View == PlayerViewType::ThirdView;
    head->IsFreeView = View == PlayerViewType::FreeView;
  }
  FollowBodyState();
}

void PlayerView::UpdateView() {
  norvo::FPSCamera* head = FPSCamera.get();
  SceneObject* free = freeCamera.get();
  // A character not yet known to be the local player's counts as another's: body shown, cameras
  // off. The early return keeps View from undoing that.
  if (!IsLocalPlayers()) {
    if (head) head->object().SetActive(false);
    if (free) free->SetActive(false);
    hidePlayerObjects(true);
    return;
  }
  switch (View) {
    case PlayerViewType::FirstVeiw:
      hidePlayerObjects(false);
      if (head) head->object().SetActive(true);
      if (free) free->SetActive(false);
      break;
    case PlayerViewType::FreeView:
      hidePlayerObjects(true);
      if (head) head->object().SetActive(false);
      if (free) {
        free->SetActive(true);
        // Copied every frame, so a change to OrbitDistance takes effect at once and a distance set
        // on the orbit camera itself does not last.
        if (auto* orbit = free->GetComponent<OrbitCamera>()) orbit->distance = OrbitDistance;
      }
      break;
    case PlayerViewType::ThirdView:
      // The body is shown unless the head is zooming with hideWhenScoping set, so it does not
      // stand in the scope's picture.
      hidePlayerObjects(!(head && head->zooming && head->hideWhenScoping));
      break;
    case PlayerViewType::None:
      break;
  }
}

void PlayerView::FollowBodyState() {
  norvo::FPSCamera* head = FPSCamera.get();
  CharacterSystem* c = character.get();
  CharacterMotor* motor = c ? c->Motor.get() : nullptr;
  // MovementIndex picks the preset, so an index past the end of the list leaves the head where it
  // is.
  if (!head || !motor || c->MovementIndex >= motor->MotorPreset.size()) return;
  head->transform().setLocalPosition(motor->MotorPreset[c->MovementIndex].FPSCamOffset);
}

void PlayerView::SwithView() {
  if (View == PlayerViewType::FirstVeiw) View = PlayerViewType::ThirdView;
  else if (View == PlayerViewType::ThirdView) View = PlayerViewType::FirstVeiw;
}

void PlayerView::SwithViewSide() {
  // Flipping the sign changes shoulders: 1 becomes -1, and a second call restores it.
  if (norvo::FPSCamera* head = FPSCamera.get()) head->ThirdViewInvert = -head->ThirdViewInvert;
}

// Despite the name, true shows the parts and false hides them. Empty references in the list are
// skipped.
void PlayerView::hidePlayerObjects(bool shown) {
  for (const Ref<SceneObject>& part : PlayerObjects)
    if (SceneObject* o = part.get()) Hide(o->transform(), shown);
}

void PlayerView::Hide(Transform& t, bool shown) {
  // Only direct children are switched; deeper ones keep their own flag and vanish with their
  // parent.
  for (Transform* child : t.children()) child->object().SetActive(shown);
  t.object().SetActive(shown);
}

}  // namespace norvo
