#pragma once
// On a collider that accepts placed objects: which placing tools fit it (by key) and whether the
// placed object takes this object's own position and orientation instead of the aimed point.
#include <string>
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class PlacingArea : public Component {
 public:
  bool Snap = false;
  std::vector<std::string> KeyPair{""};  // an empty list means [""]

  void Start() override;
  // Whether a tool with these keys may place here: both lists empty, or a key in common.
  bool KeyPairChecker(const std::vector<std::string>& keys) const;
};

}  // namespace norvo
