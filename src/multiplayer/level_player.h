#pragma once
// Gives a level's own character to the local player when the level is played without a network
// game (a level opened directly): it starts a host that only this machine plays on and makes the
// character the host's own player, so the character is driven exactly as in a network game. In a
// network game it does nothing and the character stays the server's.
#include "platform/engine/component.h"

namespace norvo {

class LevelPlayer : public Component {
 public:
  void Start() override;
};

}  // namespace norvo
