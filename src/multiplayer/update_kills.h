#pragma once
// A menu widget with the counters the end-of-match screen keeps: matches won and kills summed
// over matches.
#include "platform/engine/component.h"

namespace norvo {

class UIText;

class updateKills : public Component {
 public:
  Ref<UIText> Wins, kills;

  void Start() override;
};

}  // namespace norvo
