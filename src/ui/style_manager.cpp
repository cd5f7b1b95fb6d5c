#include "ui/style_manager.h"

#include <algorithm>

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(StyleManager, Component) { type.fields<&Self::Skins>(); }

const GUISkin* StyleManager::GetSkin(int index) const {
  const size_t i = static_cast<size_t>(std::max(index, 0));
  return i < Skins.size() ? &Skins[i] : nullptr;
}

}  // namespace norvo
