/*
 * Adds mouse input and wobble to an aimed-at yaw and pitch, lets the smoothed angles follow them,
 * and applies the result on top of the starting rotation. Holdbreath and Stun only set values that
 * the next Update works with.
 */
#include "characters/mouse_looking.h"

#include <cmath>

#include "characters/look_angles.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"

namespace norvo {

NORVO_COMPONENT(MouseLooking, Component) {
  type.fields<&Self::sensitivityX, &Self::sensitivityY, &Self::minimumX, &Self::maximumX, &Self::minimumY,
              &Self::maximumY, &Self::delayMouse, &Self::noiseX, &Self::noiseY, &Self::Noise,
              &Self::breathHolderValtarget>()
      .methods<&Self::Holdbreath, &Self::Stun>();
}

// Each frame the stun and the held breath close this share of their gap.
constexpr float kStunRecovery = 1.0f / 20;
constexpr float kBreathFollow = 1.0f / 10;

void MouseLooking::Start() { originalRotation = transform().localRotation(); }

// One step of the wobble toward a fresh random swing along the wave.
float MouseLooking::Wobble(float amount, float wave, float current) {
  const float swing = static_cast<float>(world().random.Range(-10, 10));
  // Closes a hundredth of the gap: from 0, an amount of 0.1, a wave of 1 and a swing of 5 aim at
  // 0.1 and move to 0.001.
  return current + (amount * wave * swing / 5 - current) / 100;
}

void MouseLooking::Update() {
  InputService& input = world().service<InputService>();
  sensitivityY = sensitivityX;
  stunY -= stunY * kStunRecovery;
  if (Noise) {
    const auto t = static_cast<float>(world().time.time);
    noisedeltaX = Wobble(noiseX, std::cos(t), noisedeltaX);
    noisedeltaY = Wobble(noiseY, std::sin(t), noisedeltaY);
  } else {
    noisedeltaX = noisedeltaY = 0;
  }
  rotationXtemp += input.GetAxis("Mouse X") * sensitivityX + noisedeltaX * breathHolderVal;
  rotationYtemp += input.GetAxis("Mouse Y") * sensitivityY + noisedeltaY * breathHolderVal;
  // With a delay of 3, a gap of 30 closes by 10, then by 6.7. delayMouse must not be 0.
  rotationX += (rotationXtemp - rotationX) / delayMouse;
  rotationY += (rotationYtemp - rotationY) / delayMouse;
  // Both yaws restart together; otherwise the smoothed one would chase the old target through
  // another whole turn.
  if (FullTurn(rotationX)) rotationX = rotationXtemp = 0;
  rotationX = ClampAngle(rotationX, minimumX, maximumX);
  rotationY = ClampAngle(rotationY, minimumY, maximumY);
  // The target is limited too, so pushing past the limit builds up no excess to undo before the
  // view turns back.
  rotationYtemp = ClampAngle(rotationYtemp, minimumY, maximumY);
  transform().setLocalRotation(originalRotation * Quat::AngleAxis(rotationX, Vec3::up()) *
                               Quat::AngleAxis(rotationY + stunY, Vec3::left()));
  breathHolderVal += (breathHolderValtarget - breathHolderVal) * kBreathFollow;
}

}  // namespace norvo
