#pragma once
// Which view the local player sees its character from: first person (the head's camera, the body
// hidden), third person (the head's camera pulled back over a shoulder, the body shown) or a free
// orbit camera round the character. Other players' characters show their bodies and keep their
// cameras off. The head follows the body state's camera height.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class CharacterSystem;
class FPSCamera;

enum class PlayerViewType : int32_t { FirstVeiw = 0, ThirdView = 1, FreeView = 2, None = 3 };

class PlayerView : public Component {
 public:
  Ref<norvo::FPSCamera> FPSCamera;          // the first among the children when not set
  Ref<SceneObject> FreeCamera;              // template of the orbit camera
  std::vector<Ref<SceneObject>> PlayerObjects;  // the body parts the first-person view hides
  Ref<SceneObject> freeCamera;              // the orbit camera made from FreeCamera
  float OrbitDistance = 10;
  PlayerViewType View = PlayerViewType::FirstVeiw;
  Ref<CharacterSystem> character;

  void Awake() override;
  void LateUpdate() override;

  // Between first and third person; the free view and None stay.
  void SwithView();
  void SwithViewSide();
  void hidePlayerObjects(bool shown);
  // t and its direct children active (shown) or not.
  void Hide(Transform& t, bool shown);

 private:
  bool IsLocalPlayers() const;
  void MakeFreeCamera();
  void UpdateView();
  void FollowBodyState();
};

}  // namespace norvo
