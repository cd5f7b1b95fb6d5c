#pragma once
// Prints the local player's character's position once a second of game time, as "position X Y Z", so a
// scripted run can be checked from the command line.
#include <ostream>

namespace norvo {

class World;

class PositionTrace {
 public:
  explicit PositionTrace(std::ostream& out) : out_(out) {}
  void afterFrame(World& world);

 private:
  std::ostream& out_;
  long long lastSecond_ = 0;
};

}  // namespace norvo
