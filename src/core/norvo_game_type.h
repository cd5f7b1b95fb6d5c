#pragma once
#include <cstdint>

namespace norvo {

// The four ways of starting a game from the main menu.
enum class NorvoGameType : int32_t { Connect = 0, HostOnline = 1, HostLan = 2, Single = 3 };

}  // namespace norvo
