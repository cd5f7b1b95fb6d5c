// Cost of the bounded wire writer/reader against a minimal hand-written varint codec on one
// synchronised-variable update: dirty mask, a few integers and bytes, two strings and a position.
// Both encode into a reused buffer and decode into reused values, as a peer does every frame.
// Run: bench_net_encoding --benchmark_format=json
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"

namespace {

using norvo::NetReader;
using norvo::NetWriter;
using norvo::Vec3;

struct Update {
  uint64_t dirty = 0;
  uint32_t hp = 0, team = 0, food = 0;  // byte values, packed
  int32_t score = 0, kills = 0;
  std::string name, equipped;
  Vec3 position;
};

Update Sample() {
  Update u;
  u.dirty = 0x1FF;
  u.hp = 87;
  u.team = 2;
  u.food = 250;
  u.score = -3;
  u.kills = 1234;
  u.name = "Player_0042";
  u.equipped = "NV12,30|NV4,1|NV57,2|";
  u.position = {153.25f, 12.5f, -87.125f};
  return u;
}

void Write(NetWriter& w, const Update& u) {
  w.Clear();
  w.WritePackedUInt64(u.dirty);
  w.WritePackedUInt32(u.hp);
  w.WritePackedUInt32(u.team);
  w.WritePackedUInt32(u.food);
  w.WritePackedInt32(u.score);
  w.WritePackedInt32(u.kills);
  w.WriteString(u.name);
  w.WriteString(u.equipped);
  w.WriteVec3(u.position);
}

bool Read(NetReader& r, Update& u) {
  return r.ReadPackedUInt64(u.dirty) && r.ReadPackedUInt32(u.hp) && r.ReadPackedUInt32(u.team) &&
         r.ReadPackedUInt32(u.food) && r.ReadPackedInt32(u.score) && r.ReadPackedInt32(u.kills) &&
         r.ReadString(u.name) && r.ReadString(u.equipped) && r.ReadVec3(u.position);
}

// The baseline: what one would write by hand with no limits beyond not running off the end.
struct HandWriter {
  uint8_t buf[256];
  size_t n = 0;
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      buf[n++] = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    buf[n++] = static_cast<uint8_t>(v);
  }
  void Float(float f) {
    std::memcpy(buf + n, &f, 4);
    n += 4;
  }
  void String(const std::string& s) {
    Varint(s.size());
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  }
};

struct HandReader {
  const uint8_t* p;
  const uint8_t* end;
  bool Varint(uint64_t& out) {
    uint64_t v = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
      const uint8_t b = *p++;
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (b < 0x80) {
        out = v;
        return true;
      }
    }
    return false;
  }
  bool U32(uint32_t& out) {
    uint64_t v;
    if (!Varint(v)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool I32(int32_t& out) {
    uint32_t v;
    if (!U32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool Float(float& f) {
    if (end - p < 4) return false;
    std::memcpy(&f, p, 4);
    p += 4;
    return true;
  }
  bool String(std::string& s) {
    uint64_t len;
    if (!Varint(len) || len > static_cast<uint64_t>(end - p)) return false;
    s.assign(reinterpret_cast<const char*>(p), len);
    p += len;
    return true;
  }
};

void HandWrite(HandWriter& w, const Update& u) {
  w.n = 0;
  w.Varint(u.dirty);
  w.Varint(u.hp);
  w.Varint(u.team);
  w.Varint(u.food);
  w.Varint(static_cast<uint32_t>(u.score));
  w.Varint(static_cast<uint32_t>(u.kills));
  w.String(u.name);
  w.String(u.equipped);
  w.Float(u.position.x);
  w.Float(u.position.y);
  w.Float(u.position.z);
}

bool HandRead(HandReader& r, Update& u) {
  return r.Varint(u.dirty) && r.U32(u.hp) && r.U32(u.team) && r.U32(u.food) && r.I32(u.score) && r.I32(u.kills) &&
         r.String(u.name) && r.String(u.equipped) && r.Float(u.position.x) && r.Float(u.position.y) &&
         r.Float(u.position.z);
}

void BM_SyncUpdate_NetWriterReader(benchmark::State& state) {
  const Update in = Sample();
  Update out = Sample();
  NetWriter w;
  for (auto _ : state) {
    Write(w, in);
    NetReader r(w.data());
    bool ok = Read(r, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.size()));
}
BENCHMARK(BM_SyncUpdate_NetWriterReader);

void BM_SyncUpdate_HandWritten(benchmark::State& state) {
  const Update in = Sample();
  Update out = Sample();
  HandWriter w;
  for (auto _ : state) {
    HandWrite(w, in);
    HandReader r{w.buf, w.buf + w.n};
    bool ok = HandRead(r, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.n));
}
BENCHMARK(BM_SyncUpdate_HandWritten);

}  // namespace

BENCHMARK_MAIN();
