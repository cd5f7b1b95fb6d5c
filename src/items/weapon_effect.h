#pragma once
// Marks the part of a held weapon where its shot effects (muzzle flash, tracer) start. It has no fields and no behaviour of its own.
#include "platform/engine/component.h"

namespace norvo {

class WeaponEffect : public Component {};

}  // namespace norvo
