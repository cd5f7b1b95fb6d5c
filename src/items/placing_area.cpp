#include "items/placing_area.h"

#include <algorithm>

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(PlacingArea, Component) { type.fields<&Self::Snap, &Self::KeyPair>(); }

void PlacingArea::Start() {
  if (KeyPair.empty()) KeyPair.emplace_back();
}

bool PlacingArea::KeyPairChecker(const std::vector<std::string>& keys) const {
  if (keys.empty() && KeyPair.empty()) return true;
  return std::any_of(KeyPair.begin(), KeyPair.end(),
                     [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) != keys.end(); });
}

}  // namespace norvo
