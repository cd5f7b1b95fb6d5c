/*
 * Describes the axis enums and record to the reflection layer and builds the table a new world
 * starts with. Three small builders set the fields that differ between key pairs, buttons and
 * mouse axes, and leave the rest at the struct's defaults.
 */
#include "platform/input/input_axis.h"

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_ENUM(InputAxisType, {{"KeyOrMouseButton", InputAxisType::KeyOrMouseButton},
                           {"MouseMovement", InputAxisType::MouseMovement}});
NORVO_ENUM(MouseAxis, {{"X", MouseAxis::X}, {"Y", MouseAxis::Y}, {"ScrollWheel", MouseAxis::ScrollWheel}});

NORVO_RECORD(InputAxis) {
  record.fields<&Self::name, &Self::negativeButton, &Self::positiveButton, &Self::altNegativeButton,
                &Self::altPositiveButton, &Self::gravity, &Self::dead, &Self::sensitivity, &Self::snap, &Self::invert,
                &Self::type, &Self::axis>();
}

namespace {
InputAxis keys(std::string name, KeyCode negative, KeyCode positive, KeyCode altNegative, KeyCode altPositive) {
  InputAxis a;
  a.name = std::move(name);
  a.negativeButton = negative;
  a.positiveButton = positive;
  a.altNegativeButton = altNegative;
  a.altPositiveButton = altPositive;
  // With the default sensitivity of 3, a held key takes a third of a second to go from 0 to 1.
  a.snap = true;
  return a;
}

// Buttons react at once: a sensitivity this high reaches 1 within any frame.
InputAxis button(std::string name, KeyCode key, KeyCode alt = KeyCode::None) {
  InputAxis a = keys(std::move(name), KeyCode::None, key, KeyCode::None, alt);
  // At a frame of 0.02 s this allows a step of 20, so a release also drops to 0 within one frame.
  a.gravity = 1000;
  a.sensitivity = 1000;
  a.snap = false;
  return a;
}

InputAxis mouse(std::string name, MouseAxis axis) {
  InputAxis a;
  a.name = std::move(name);
  a.type = InputAxisType::MouseMovement;
  a.axis = axis;
  a.gravity = 0;
  a.dead = 0;
  // Mouse motion is multiplied by this, so a motion of 10 reads as 1. Gravity and dead play no
  // part for mouse axes.
  a.sensitivity = 0.1f;
  return a;
}
}  // namespace

std::vector<InputAxis> DefaultInputAxes() {
  using K = KeyCode;
  // The touch entries have no keys but must be listed, so that their names are known to queries
  // and scripts before an on-screen control first sets them.
  return {
      keys("Horizontal", K::A, K::D, K::LeftArrow, K::RightArrow),
      keys("Vertical", K::S, K::W, K::DownArrow, K::UpArrow),
      button("Fire1", K::LeftControl, K::Mouse0),
      button("Fire2", K::LeftAlt, K::Mouse1),
      button("Fire3", K::Mouse2),
      button("Jump", K::Space),
      button("Submit", K::Return, K::KeypadEnter),
      button("Cancel", K::Escape),
      mouse("Mouse X", MouseAxis::X),
      mouse("Mouse Y", MouseAxis::Y),
      mouse("Mouse ScrollWheel", MouseAxis::ScrollWheel),
      // Only the on-screen controls drive these.
      button("Touch X", K::None),
      button("Touch Y", K::None),
      button("Touch Fire1", K::None),
  };
}

}  // namespace norvo
