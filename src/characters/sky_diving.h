#pragma once
// What a character's control asks of its sky-diving part: the leave control opens the parachute
// of a character that has jumped, before it asks to leave a vehicle. The vehicles' sky-diving
// component implements it; a character without one never jumps.
#include "platform/replication/network_behaviour.h"

namespace norvo {

class SkyDiving : public NetworkBehaviour {
 public:
  // Opens the parachute now when the character is falling; otherwise nothing.
  virtual void ReleaseParachute() = 0;
};

}  // namespace norvo
