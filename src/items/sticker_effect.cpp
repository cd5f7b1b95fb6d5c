/*
 * Registers StickerEffect with the engine's reflection as a plain component.
 */
#include "items/sticker_effect.h"

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(StickerEffect, Component) {}

}  // namespace norvo
