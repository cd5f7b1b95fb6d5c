#include "multiplayer/network_tracer.h"

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/replication/network_peer.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(NetworkTracer, Component) {}

std::string NetworkTracer::Line(uint64_t totalBytes, uint64_t userBytes, float now) {
  const int total = static_cast<int>(totalBytes), user = static_cast<int>(userBytes);
  if (now - timeTmp >= 1) {
    totalbytePerSec = total - totalbyteTmp;
    userbytePerSec = user - userbyteTmp;
    totalbyteTmp = total;
    userbyteTmp = user;
    timeTmp = now;
  }
  return "Total byte (" + std::to_string(total) + "):" + std::to_string(totalbytePerSec) + "/sec | User byte (" +
         std::to_string(user) + "):" + std::to_string(userbytePerSec) + "/sec";
}

void NetworkTracer::OnGUI() {
  const NetworkPeer& peer = world().service<NetworkPeer>();
  if (!peer.isServer() && !peer.isClient()) return;
  const TransportCounters counters = peer.counters();
  const std::string line = Line(counters.bytesOut, counters.userBytesOut, static_cast<float>(world().time.time));
  GUIStyle style = GUISkin::DefaultLabel();
  style.fontSize = 13;
  style.alignment = TextAlignment::UpperLeft;
  const InputService& input = world().service<InputService>();
  GUI::Label(Rect(0, 0, static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight())), line, style);
}

}  // namespace norvo
