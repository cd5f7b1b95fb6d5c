#pragma once
// A diagnostic overlay of this machine's network traffic: the bytes sent so far, all and the
// game's own, and how many went out in the last second. Draws nothing while no transport runs.
#include <cstdint>
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class NetworkTracer : public Component {
 public:
  int userbyteTmp = 0, totalbyteTmp = 0;  // the counters at the last sample
  float timeTmp = 0;                      // time of the last sample
  int userbytePerSec = 0, totalbytePerSec = 0;

  void OnGUI() override;
  // The overlay's line for the counters as they stand, after taking a sample when one is due.
  std::string Line(uint64_t totalBytes, uint64_t userBytes, float now);
};

}  // namespace norvo
