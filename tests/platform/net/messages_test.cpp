// The examples of docs/protocol.md, byte for byte, and the bodies the decoders must refuse.
#include <gtest/gtest.h>

#include <functional>

#include "hex.h"
#include "platform/net/messages.h"
#include "platform/net/net_call_hash.h"

namespace norvo {
namespace {

using testing::FromHex;
using testing::ToHex;

// Decodes an envelope the way a peer does; true when the body is accepted and `check` agrees.
template <typename Msg>
bool DecodesAs(std::span<const uint8_t> bytes, MsgType want, const std::function<bool(const Msg&)>& check) {
  NetReader r(bytes);
  MsgType type;
  if (!ReadMessageType(r, type) || type != want) return false;
  Msg m;
  bool ok;
  // These two structs each serve several message types, so their Read also needs the type just
  // taken from the envelope.
  if constexpr (std::is_same_v<Msg, CallMsg> || std::is_same_v<Msg, PlayerMsg>) {
    ok = Msg::Read(r, type, m);
  } else {
    ok = Msg::Read(r, m);
  }
  // `check` runs only on an accepted body, so it never looks at a half-filled message.
  return ok && check(m);
}

// One row ties three things together: `write` must produce exactly `hex`, and `decodes` must read
// the written bytes back to the same values.
struct Example {
  const char* name;
  std::function<void(NetWriter&)> write;
  const char* hex;
  std::function<bool(std::span<const uint8_t>)> decodes;
};

const uint8_t kSpawnState[] = {0x00, 0x02, 0x64, 0x02};  // component 0: HP 100, team 2
const uint8_t kDirtyHp[] = {0x00, 0x02, 0x01, 0x4b};     // component 0: mask 1, HP 75
const uint8_t kTeam2[] = {0x02};

// Gives 16 bytes: the length 3, "Ann", then three little-endian floats, with 1.5 as 00 00 c0 3f.
// They are copied out because the writer dies on return.
std::vector<uint8_t> SayArgs() {
  NetWriter a;
  a.WriteString("Ann");
  a.WriteVec3({0, 1.5f, 0});
  return {a.data().begin(), a.data().end()};
}

// For messages that are a type and nothing else: Finished() makes any byte after the type a
// failure.
std::function<bool(std::span<const uint8_t>)> JustType(MsgType want) {
  return [want](std::span<const uint8_t> b) {
    NetReader r(b);
    MsgType t;
    return ReadMessageType(r, t) && t == want && r.Finished();
  };
}

const Example kExamples[] = {
    {"kick (game type 48)", [](NetWriter& w) { BeginMessage(w, 48); }, "30", JustType(48)},
    {"begin (game type 49)", [](NetWriter& w) { BeginMessage(w, 49); }, "31", JustType(49)},
    {"ready", [](NetWriter& w) { BeginMessage(w, msgtype::Ready); }, "08", JustType(msgtype::Ready)},
    {"scene change", [](NetWriter& w) { SceneChangeMsg{"wastefield"}.Write(w); },
     "07 0a 77 61 73 74 65 66 69 65 6c 64",
     [](auto b) { return DecodesAs<SceneChangeMsg>(b, msgtype::SceneChange, [](auto& m) { return m.scene == "wastefield"; }); }},
    {"spawn",
     [](NetWriter& w) {
       SpawnMsg s;
       s.netId = 7;
       s.sourceId = 1000;
       s.owner = true;
       s.position = {1, 0, -2};
       s.state = kSpawnState;
       s.Write(w);
     },
     "01 07 00 e8 07 01 00 00 80 3f 00 00 00 00 00 00 00 c0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f 00 02 64 02",
     [](auto b) {
       return DecodesAs<SpawnMsg>(b, msgtype::Spawn, [](const SpawnMsg& m) {
         return m.netId == 7 && !m.sceneObject && m.sourceId == 1000 && m.owner && m.position == Vec3{1, 0, -2} &&
                m.rotation == Quat::identity() && ToHex(m.state) == "00 02 64 02";
       });
     }},
    {"sync vars", [](NetWriter& w) { SyncVarsMsg{7, kDirtyHp}.Write(w); }, "03 07 00 02 01 4b",
     [](auto b) {
       return DecodesAs<SyncVarsMsg>(b, msgtype::SyncVars,
                                     [](auto& m) { return m.netId == 7 && ToHex(m.payload) == "00 02 01 4b"; });
     }},
    {"command",
     [](NetWriter& w) {
       CallMsg{msgtype::Command, 7, 3, kTeam2}.Write(w);
     },
     "04 07 03 02",
     [](auto b) {
       return DecodesAs<CallMsg>(b, msgtype::Command, [](const CallMsg& m) {
         return m.netId == 7 && m.slot == 3 && ToHex(m.args) == "02";
       });
     }},
    {"rpc",
     [](NetWriter& w) {
       static const auto args = SayArgs();
       CallMsg{msgtype::Rpc, 12, 5, args}.Write(w);
     },
     "05 0c 05 03 41 6e 6e 00 00 00 00 00 00 c0 3f 00 00 00 00",
     [](auto b) {
       return DecodesAs<CallMsg>(b, msgtype::Rpc, [](const CallMsg& m) {
         NetReader args(m.args);
         std::string s;
         Vec3 v;
         return m.netId == 12 && m.slot == 5 && args.ReadString(s) && args.ReadVec3(v) &&
                args.Finished() && s == "Ann" && v == Vec3{0, 1.5f, 0};
       });
     }},
    {"target rpc",
     [](NetWriter& w) {
       CallMsg{msgtype::TargetRpc, 12, 130, {}}.Write(w);
     },
     "06 0c 82 01",
     [](auto b) {
       return DecodesAs<CallMsg>(b, msgtype::TargetRpc, [](const CallMsg& m) {
         return m.slot == 130 && m.args.empty();
       });
     }},
    {"destroy", [](NetWriter& w) { DestroyMsg{300}.Write(w); }, "02 ac 02",
     [](auto b) { return DecodesAs<DestroyMsg>(b, msgtype::Destroy, [](auto& m) { return m.netId == 300; }); }},
    {"authority", [](NetWriter& w) { AuthorityMsg{7, true}.Write(w); }, "0a 07 01",
     [](auto b) { return DecodesAs<AuthorityMsg>(b, msgtype::Authority, [](auto& m) { return m.netId == 7 && m.owner; }); }},
    {"add player", [](NetWriter& w) { PlayerMsg{msgtype::AddPlayer, 0}.Write(w); }, "0b 00",
     [](auto b) { return DecodesAs<PlayerMsg>(b, msgtype::AddPlayer, [](auto& m) { return m.controller == 0; }); }},
};

TEST(NetMessages, DocumentedExamplesAreWhatTheEncoderWritesAndReads) {
  for (const Example& e : kExamples) {
    SCOPED_TRACE(e.name);
    NetWriter w;
    w.WriteBool(true);  // a used writer: BeginMessage must start afresh
    e.write(w);
    // Fatal, because the bytes of a failed writer are not worth comparing; the two checks below
    // are not, so one run reports both a wrong encoding and a wrong decoding.
    ASSERT_FALSE(w.failed());
    EXPECT_EQ(ToHex(w.data()), e.hex);
    EXPECT_TRUE(e.decodes(w.data()));
  }
}

// Envelopes that a peer must drop.
struct Bad {
  const char* name;
  const char* hex;
};

// Picks the one decoder that belongs to the type and reports whether it takes the body. False does
// not tell which stage refused: the type may be unreadable, have no decoder here, or have a bad
// body.
bool AnyDecoderAccepts(std::span<const uint8_t> bytes) {
  NetReader r(bytes);
  MsgType type;
  if (!ReadMessageType(r, type)) return false;
  switch (type) {
    case msgtype::Spawn: { SpawnMsg m; return SpawnMsg::Read(r, m); }
    case msgtype::Destroy: { DestroyMsg m; return DestroyMsg::Read(r, m); }
    case msgtype::SyncVars: { SyncVarsMsg m; return SyncVarsMsg::Read(r, m); }
    case msgtype::Command:
    case msgtype::Rpc:
    case msgtype::TargetRpc: { CallMsg m; return CallMsg::Read(r, type, m); }
    case msgtype::SceneChange: { SceneChangeMsg m; return SceneChangeMsg::Read(r, m); }
    case msgtype::Authority: { AuthorityMsg m; return AuthorityMsg::Read(r, m); }
    case msgtype::AddPlayer:
    case msgtype::RemovePlayer: { PlayerMsg m; return PlayerMsg::Read(r, type, m); }
    // Types without a body decoder, such as Ready, also end here, so a row using one would pass
    // the refusal test whatever its bytes were.
    default: return false;
  }
}

const Bad kBad[] = {
    {"empty message", ""},
    {"type 0", "00"},
    {"type above 16 bits", "80 80 04"},
    {"type cut", "80"},
    {"spawn of object 0", "01 00 00 e8 07 01 00 00 80 3f 00 00 00 00 00 00 00 c0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f"},
    {"spawn without rotation", "01 07 00 e8 07 01 00 00 80 3f 00 00 00 00 00 00 00 c0"},
    {"spawn with NaN position", "01 07 00 e8 07 01 00 00 c0 7f 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f"},
    {"destroy with trailing byte", "02 07 00"},
    {"destroy of object 0", "02 00"},
    {"sync vars without object", "03"},
    {"command without slot", "04 07"},
    {"command with slot above 32 bits", "04 07 ff ff ff ff 1f"},
    {"command with slot cut short", "04 07 80"},
    {"command of object 0", "04 00 01"},
    {"rpc with slot in a longer form than needed", "05 07 81 00"},
    {"scene change with empty name", "07 00"},
    {"scene change claiming more bytes than sent", "07 05 61"},
    {"scene change with trailing byte", "07 01 61 00"},
    {"authority with bool 2", "0a 07 02"},
    {"add player with trailing byte", "0b 00 00"},
};

TEST(NetMessages, MalformedEnvelopesAndBodiesAreRefused) {
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.name);
    // The vector from FromHex lives until the end of this statement, so the span the decoder reads
    // stays valid.
    EXPECT_FALSE(AnyDecoderAccepts(FromHex(b.hex)));
  }
}

TEST(NetMessages, SceneNamesAreBounded) {
  NetWriter w;
  // One byte over the limit must fail in the encoder, so an oversized name is caught before it is
  // sent.
  SceneChangeMsg{std::string(kMaxSceneNameBytes + 1, 'a')}.Write(w);
  EXPECT_TRUE(w.failed());
  // The same name from a peer that does not bound it.
  NetWriter hostile;
  // Built by hand to get past the check in SceneChangeMsg::Write; the decoder has to enforce the
  // bound by itself.
  BeginMessage(hostile, msgtype::SceneChange);
  hostile.WriteString(std::string(kMaxSceneNameBytes + 1, 'a'));
  EXPECT_FALSE(AnyDecoderAccepts(hostile.data()));
  // A fresh writer replaces the one that failed above. A name of exactly the limit must pass, so
  // the bound is inclusive.
  SceneChangeMsg{std::string(kMaxSceneNameBytes, 'a')}.Write(w = NetWriter());
  EXPECT_TRUE(AnyDecoderAccepts(w.data()));
}

TEST(NetMessages, TypesBetweenTheLayersAndTheGamesAreReserved) {
  EXPECT_TRUE(IsReservedMsgType(0));
  // Checks both edges of the gap: the number after the last type of the layer, and 47, just below
  // the lowest game type in the examples, 48.
  EXPECT_TRUE(IsReservedMsgType(msgtype::RemovePlayer + 1));
  EXPECT_TRUE(IsReservedMsgType(47));
  EXPECT_FALSE(IsReservedMsgType(msgtype::Spawn));
  EXPECT_FALSE(IsReservedMsgType(msgtype::RemovePlayer));
  EXPECT_FALSE(IsReservedMsgType(msgtype::FirstCustom));
}

}  // namespace
}  // namespace norvo
