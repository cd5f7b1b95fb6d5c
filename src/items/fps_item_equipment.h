#pragma once
// What the owner holds in first person, under the view anchor. The held-item kinds (guns, melee
// weapons, throwables, consumables, placeables) derive from it; here it carries the identity of
// its catalogue entry, which the catalogue writes into the template when it is created.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class FPSItemEquipment : public Component {
 public:
  std::string ItemID;
  int ItemIndex = -1;
};

}  // namespace norvo
