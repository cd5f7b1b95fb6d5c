#pragma once
// The identifiers of installs, saved characters and placed objects: HEX-HEX-HEX of seconds since
// 1970-01-01 08:00 UTC (32-bit), microseconds of the world's game time (64-bit, and one more than
// the last identifier's when the clock has not moved, so two made in one world never match), and
// a random number below 10^9.
#include <string>

namespace norvo {

class World;

std::string NewUniqueID(World& world);

}  // namespace norvo
