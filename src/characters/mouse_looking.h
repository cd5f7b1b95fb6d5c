#pragma once
// Mouse look for an object of its own (a turret sight, a scope view): the mouse turns it with a
// delay, with an optional breathing wobble that holding the breath calms, and a stun that jerks
// it up and dies away.
#include "platform/engine/component.h"
#include "platform/math/quaternion.h"

namespace norvo {

class MouseLooking : public Component {
 public:
  float sensitivityX = 15;
  float sensitivityY = 15;  // follows sensitivityX each frame
  float minimumX = -360;
  float maximumX = 360;
  float minimumY = -60;
  float maximumY = 60;
  float delayMouse = 3;     // the look closes 1/delayMouse of the gap each frame
  float noiseX = 0.1f;
  float noiseY = 0.1f;
  bool Noise = false;       // the breathing wobble
  float rotationX = 0;
  float rotationY = 0;
  float rotationXtemp = 0;
  float rotationYtemp = 0;
  Quat originalRotation;    // local rotation at start
  float noisedeltaX = 0;
  float noisedeltaY = 0;
  float stunY = 0;
  float breathHolderValtarget = 1;  // the wobble's share aimed at: below 1 while holding the breath
  float breathHolderVal = 1;

  void Start() override;
  void Update() override;

  void Holdbreath(float val) { breathHolderValtarget = val; }
  void Stun(float val) { stunY = val; }

 private:
  float Wobble(float amount, float wave, float current);
};

}  // namespace norvo
