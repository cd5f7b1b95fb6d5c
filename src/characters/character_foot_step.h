#pragma once
// Footsteps by distance: a step sounds every `Delay` units the character covers while it is on
// the ground. Distance covered in the air counts too, so a landing after a long jump sounds a
// step at once.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterSystem;

class CharacterFootStep : public Component {
 public:
  Ref<AudioSource> audios;         // found at start on the same object
  Ref<CharacterSystem> character;  // found at start on the same object
  float delay = 0;                 // distance since the last step
  std::vector<AudioClip> FoodSteps;
  float Delay = 3;

  void Start() override;
  void Update() override;
  void PlaySound();

 private:
  bool OnGround() const;
};

}  // namespace norvo
