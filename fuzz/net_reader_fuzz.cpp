// libFuzzer target for the wire reader. Whatever the bytes, reading must not crash or read out of
// bounds, and whatever reads successfully must write back to exactly the bytes it came from:
// every encoding has one form, so a decoder that accepts something the writer would not produce
// (or loses a bit on the way) shows up here.
//
// Input: the first byte picks the mode. Mode 0: the rest is one envelope, decoded as a peer does.
// Mode 1: the next byte is a count n, then n operation bytes, then the data they read.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/net/messages.h"
#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"

namespace {

using namespace norvo;

void Require(bool ok) {
  if (!ok) std::abort();
}

void RequireSame(const NetWriter& w, std::span<const uint8_t> original) {
  Require(!w.failed());
  Require(std::equal(w.data().begin(), w.data().end(), original.begin(), original.end()));
}

// Decodes one envelope; when it is accepted, writes it again and compares.
void FuzzEnvelope(std::span<const uint8_t> bytes) {
  NetReader r(bytes);
  MsgType type;
  if (!ReadMessageType(r, type)) return;
  NetWriter w;
  bool accepted = false;
  switch (type) {
    case msgtype::Spawn: {
      SpawnMsg m;
      if ((accepted = SpawnMsg::Read(r, m))) m.Write(w);
      break;
    }
    case msgtype::Destroy: {
      DestroyMsg m;
      if ((accepted = DestroyMsg::Read(r, m))) m.Write(w);
      break;
    }
    case msgtype::SyncVars: {
      SyncVarsMsg m;
      if ((accepted = SyncVarsMsg::Read(r, m))) m.Write(w);
      break;
    }
    case msgtype::Command:
    case msgtype::Rpc:
    case msgtype::TargetRpc: {
      CallMsg m;
      if ((accepted = CallMsg::Read(r, type, m))) m.Write(w);
      break;
    }
    case msgtype::SceneChange: {
      SceneChangeMsg m;
      if ((accepted = SceneChangeMsg::Read(r, m))) m.Write(w);
      break;
    }
    case msgtype::Authority: {
      AuthorityMsg m;
      if ((accepted = AuthorityMsg::Read(r, m))) m.Write(w);
      break;
    }
    case msgtype::AddPlayer:
    case msgtype::RemovePlayer: {
      PlayerMsg m;
      if ((accepted = PlayerMsg::Read(r, type, m))) m.Write(w);
      break;
    }
    default:
      // Empty and custom types: the type alone is the message when nothing follows.
      if ((accepted = r.Finished())) BeginMessage(w, type);
      break;
  }
  if (accepted) RequireSame(w, bytes);
}

// Reads primitives in the order the operation bytes say, writing each value back.
void FuzzPrimitives(std::span<const uint8_t> ops, std::span<const uint8_t> data) {
  NetReader r(data);
  NetWriter w;
  size_t good = 0;  // bytes taken by the reads that succeeded (a failed one may stop midway)
  for (uint8_t op : ops) {
    bool ok = false;
    switch (op % 11) {
      case 0: { uint32_t v; if ((ok = r.ReadPackedUInt32(v))) w.WritePackedUInt32(v); break; }
      case 1: { uint64_t v; if ((ok = r.ReadPackedUInt64(v))) w.WritePackedUInt64(v); break; }
      case 2: { int32_t v; if ((ok = r.ReadPackedInt32(v))) w.WritePackedInt32(v); break; }
      case 3: { bool v; if ((ok = r.ReadBool(v))) w.WriteBool(v); break; }
      case 4: { float v; if ((ok = r.ReadFloat(v))) w.WriteFloat(v); break; }
      case 5: { Vec3 v; if ((ok = r.ReadVec3(v))) w.WriteVec3(v); break; }
      case 6: { Quat v; if ((ok = r.ReadQuat(v))) w.WriteQuat(v); break; }
      case 7: {
        const size_t limit = op / 11;  // 0..23: short limits reach the bound checks
        std::string v;
        if ((ok = r.ReadString(v, limit))) w.WriteString(v, limit);
        break;
      }
      case 8: { std::string v; if ((ok = r.ReadString(v))) w.WriteString(v); break; }
      case 9: { std::span<const uint8_t> v; if ((ok = r.ReadBlock(v))) w.WriteBlock(v); break; }
      case 10: { std::span<const uint8_t> v; if ((ok = r.ReadBytes(v, op / 11))) w.WriteBytes(v); break; }
    }
    Require(ok == !r.failed());
    if (!ok) break;
    good = r.position();
  }
  Require(r.position() <= data.size());
  RequireSame(w, data.first(good));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size == 0) return 0;
  std::span<const uint8_t> in(bytes + 1, size - 1);
  if (bytes[0] % 2 == 0) {
    FuzzEnvelope(in);
  } else if (!in.empty()) {
    const size_t n = std::min<size_t>(in[0], in.size() - 1);
    FuzzPrimitives(in.subspan(1, n), in.subspan(1 + n));
  }
  return 0;
}
