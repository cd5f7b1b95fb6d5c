#pragma once
// The sound of a thrown thing bouncing: one of its clips, at random, each time it touches
// something.
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/engine/component.h"

namespace norvo {

class BoundFX : public Component {
 public:
  Ref<AudioSource> Audiosource;  // found at creation
  std::vector<AudioClip> Sounds;

  void Awake() override;
  void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace norvo
