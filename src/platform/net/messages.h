#pragma once
// The message envelope and the bodies of the system messages (docs/protocol.md). One transport
// message is one envelope: the message type as a packed unsigned integer, then the body. Types
// 1-47 belong to the networking layer, 48 and up to the game. Decoders take the reader after
// the type and fail (message dropped) on any malformed or trailing byte.
#include <cstdint>
#include <span>
#include <string>

#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"

namespace norvo {

using MsgType = uint16_t;

namespace msgtype {
inline constexpr MsgType Spawn = 1;         // server -> client: a networked object and its whole state
inline constexpr MsgType Destroy = 2;       // server -> client
inline constexpr MsgType SyncVars = 3;      // server -> client: dirty synchronised variables
inline constexpr MsgType Command = 4;       // client -> server, sender must own the object
inline constexpr MsgType Rpc = 5;           // server -> every ready client
inline constexpr MsgType TargetRpc = 6;     // server -> one client
inline constexpr MsgType SceneChange = 7;   // server -> client: load this scene
inline constexpr MsgType Ready = 8;         // client -> server: scene loaded, send me spawns
inline constexpr MsgType NotReady = 9;      // server -> client: stop applying world messages
inline constexpr MsgType Authority = 10;    // server -> client: you own / no longer own this object
inline constexpr MsgType AddPlayer = 11;    // client -> server: give this connection a player object
inline constexpr MsgType RemovePlayer = 12; // client -> server
inline constexpr MsgType FirstCustom = 48;  // the game's own types start here
}  // namespace msgtype

// Starts an envelope: clears `w` and writes the type. A message without a body (Ready, NotReady,
// the game's kick and begin) is just this.
inline void BeginMessage(NetWriter& w, MsgType type) {
  w.Clear();
  w.WritePackedUInt32(type);
}
// Reads the type of an envelope; fails for 0 and for anything above 16 bits.
bool ReadMessageType(NetReader& r, MsgType& type);
// True for types the layer has not defined below FirstCustom (dropped with a log line).
constexpr bool IsReservedMsgType(MsgType t) { return t == 0 || (t > msgtype::RemovePlayer && t < msgtype::FirstCustom); }

// Bounds on names the layer reads from the wire.
inline constexpr size_t kMaxSceneNameBytes = 256;

struct SpawnMsg {
  NetId netId = 0;
  bool sceneObject = false;  // true: an object already in the loaded scene, found by `sourceId`
  uint32_t sourceId = 0;     // scene object id, or the template id the client instantiates
  bool owner = false;        // the receiving connection owns the object (has authority)
  Vec3 position;
  Quat rotation;
  std::span<const uint8_t> state;  // every synchronised variable of every component (SyncVars payload form)
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, SpawnMsg& out);
};

struct DestroyMsg {
  NetId netId = 0;
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, DestroyMsg& out);
};

// The payload holds, per changed component: its index on the object and a block with the packed
// dirty mask and the dirty values in bit order.
struct SyncVarsMsg {
  NetId netId = 0;
  std::span<const uint8_t> payload;
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, SyncVarsMsg& out);
};

// Command, Rpc and TargetRpc share one body; `type` says which. The slot numbers the calls of
// the object's networked components in component order (each component's calls as its class
// registers them, base classes first), so both ends find the method from the object alone.
struct CallMsg {
  MsgType type = msgtype::Command;
  NetId netId = 0;
  uint32_t slot = 0;
  std::span<const uint8_t> args;  // arguments in declaration order, to the end of the message
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, MsgType type, CallMsg& out);
};

struct SceneChangeMsg {
  std::string scene;
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, SceneChangeMsg& out);
};

struct AuthorityMsg {
  NetId netId = 0;
  bool owner = false;
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, AuthorityMsg& out);
};

// AddPlayer and RemovePlayer: the local controller the player object belongs to.
struct PlayerMsg {
  MsgType type = msgtype::AddPlayer;
  uint32_t controller = 0;
  void Write(NetWriter& w) const;
  static bool Read(NetReader& r, MsgType type, PlayerMsg& out);
};

}  // namespace norvo
