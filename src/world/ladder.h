#pragma once
// A ladder's trigger volume: a character inside it climbs with its forward input (pushing
// forward climbs, pulling back descends) and does not fall.
#include "platform/engine/component.h"

namespace norvo {

class Ladder : public Component {
 public:
  void OnTriggerStay(Collider& other) override;
};

}  // namespace norvo
