#pragma once
// Begins the battle once the play scene has loaded, on every machine: the game is playing and
// hits count. It sits on the match manager until the match manager runs the match itself.
#include "platform/engine/component.h"

namespace norvo {

class BattleStart : public Component {
 public:
  void Start() override;
};

}  // namespace norvo
