#pragma once
// The immediate-mode skins of the game, from scene data, handed out by number.
#include <vector>

#include "platform/engine/component.h"
#include "platform/ui/gui.h"

namespace norvo {

class StyleManager : public Component {
 public:
  std::vector<GUISkin> Skins;

  // A negative number gives the first skin; one past the end gives none.
  const GUISkin* GetSkin(int index) const;
};

}  // namespace norvo
