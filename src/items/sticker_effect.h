#pragma once
// Marks the part of a worn item where its effects are attached. It has no fields and no behaviour of its own.
#include "platform/engine/component.h"

namespace norvo {

class StickerEffect : public Component {};

}  // namespace norvo
