#pragma once
// The real transport: ENet over UDP, two channels (0 reliable ordered, 1 unreliable sequenced).
// Settings give the address, port, peer limit and connect timeout; no ENet type leaves the
// implementation file.
#include <memory>

#include "platform/net/transport.h"

namespace norvo {

std::unique_ptr<Transport> CreateEnetTransport();

}  // namespace norvo
