/*
 * Registers WeaponEffect with the engine's reflection as a plain component.
 */
#include "items/weapon_effect.h"

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(WeaponEffect, Component) {}

}  // namespace norvo
