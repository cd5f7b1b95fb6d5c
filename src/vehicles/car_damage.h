#pragma once
// A car's bumper: a trigger volume round the car that hurts what the car runs into, by the
// car's speed, in the name of its driver. Each thing struck is hurt once however many of its
// solid parts enter at once; its trigger volumes (hit boxes, hands) are not struck on their own.
#include <cstdint>


#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"

namespace norvo {

class Car;

class CarDamage : public Component {
 public:
  AudioClip ClashSound;
  uint8_t ClashDamage = 0;      // damage per metre a second of speed
  Ref<Car> Root;                // the car on the topmost ancestor when not set
  float VelocityThreshold = 3;  // the clash sounds above this speed

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  PerInstance<const SceneObject*> lastStruck_;
  PerInstance<uint64_t> lastStruckFrame_;
};

}  // namespace norvo
