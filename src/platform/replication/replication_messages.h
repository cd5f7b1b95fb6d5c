#pragma once
// The system message the object layer adds to those of platform/net/messages.h
// (docs/protocol.md): telling a client which of its objects is the player object of which of
// its controllers.
#include "platform/net/messages.h"

namespace norvo {

namespace msgtype {
inline constexpr MsgType LocalPlayer = 13;  // server -> owner: this object is your player object
}  // namespace msgtype

struct LocalPlayerMsg {
  NetId netId = 0;
  uint32_t controller = 0;
  void Write(NetWriter& w) const {
    BeginMessage(w, msgtype::LocalPlayer);
    w.WriteNetId(netId);
    w.WritePackedUInt32(controller);
  }
  static bool Read(NetReader& r, LocalPlayerMsg& out) {
    LocalPlayerMsg m;
    if (!(r.ReadNetId(m.netId) && r.ReadPackedUInt32(m.controller)) || !r.Finished() || m.netId == 0) return false;
    out = m;
    return true;
  }
};

}  // namespace norvo
