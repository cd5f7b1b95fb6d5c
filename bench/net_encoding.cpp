// Cost of the bounded wire writer/reader against a minimal hand-written varint codec on one
// synchronised-variable update: dirty mask, a few integers and bytes, two strings and a position.
// Both encode into a reused buffer and decode into reused values, as a peer does every frame,
// and both check what the wire needs checked (see the baseline).
// Run: bench_net_encoding --benchmark_format=json
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"
#include "platform/net/utf8.h"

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

// The baseline: a minimal codec written by hand for this one update, doing the same work as the
// wire writer and reader and nothing more: the same LEB128 and float forms, a bounded buffer, a
// length limit and the UTF-8 check on strings (the same check function, so that only the codecs
// differ), finite positions, and on reading the 32-bit bound and the shortest form of every
// varint. A failure is sticky on both sides.
constexpr size_t kMaxString = norvo::kDefaultMaxStringBytes;

bool Finite(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return (bits & 0x7F800000u) != 0x7F800000u;
}

struct HandWriter {
  uint8_t buf[256];
  size_t n = 0;
  bool failed = false;
  bool Room(size_t k) {
    if (failed || sizeof(buf) - n < k) failed = true;
    return !failed;
  }
  void Varint(uint64_t v) {
    if (!Room(10)) return;
    while (v >= 0x80) {
      buf[n++] = static_cast<uint8_t>(v | 0x80);
      v >>= 7;
    }
    buf[n++] = static_cast<uint8_t>(v);
  }
  void Vec(const Vec3& p) {
    if (!Finite(p.x) || !Finite(p.y) || !Finite(p.z)) failed = true;
    if (!Room(12)) return;
    std::memcpy(buf + n, &p.x, 4);
    std::memcpy(buf + n + 4, &p.y, 4);
    std::memcpy(buf + n + 8, &p.z, 4);
    n += 12;
  }
  void String(const std::string& s) {
    if (s.size() > kMaxString || !norvo::utf8::IsValid(s)) failed = true;
    Varint(s.size());
    if (!Room(s.size())) return;
    std::memcpy(buf + n, s.data(), s.size());
    n += s.size();
  }
};

struct HandReader {
  const uint8_t* p;
  const uint8_t* end;
  bool Fail() {
    end = p;
    return false;
  }
  // At most `maxBytes` bytes, the last carrying only `lastBits` bits, no needless zero byte.
  bool Varint(uint64_t& out, int maxBytes, int lastBits) {
    uint64_t v = 0;
    for (int i = 0; i < maxBytes && p < end; ++i) {
      const uint8_t b = *p++;
      if (i == maxBytes - 1 && (b >> lastBits) != 0) return Fail();
      v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
      if (b < 0x80) {
        if (i > 0 && b == 0) return Fail();
        out = v;
        return true;
      }
    }
    return Fail();
  }
  bool U64(uint64_t& out) { return Varint(out, 10, 1); }
  bool U32(uint32_t& out) {
    uint64_t v;
    if (!Varint(v, 5, 4)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool I32(int32_t& out) {
    uint32_t v;
    if (!U32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool Vec(Vec3& out) {
    if (end - p < 12) return Fail();
    float f[3];
    std::memcpy(f, p, 12);
    if (!Finite(f[0]) || !Finite(f[1]) || !Finite(f[2])) return Fail();
    p += 12;
    out = {f[0], f[1], f[2]};
    return true;
  }
  bool String(std::string& s) {
    uint64_t len;
    if (!U64(len) || len > kMaxString || len > static_cast<uint64_t>(end - p)) return Fail();
    if (!norvo::utf8::IsValid(p, len)) return Fail();
    s.assign(reinterpret_cast<const char*>(p), len);
    p += len;
    return true;
  }
};

void HandWrite(HandWriter& w, const Update& u) {
  w.n = 0;
  w.failed = false;
  w.Varint(u.dirty);
  w.Varint(u.hp);
  w.Varint(u.team);
  w.Varint(u.food);
  w.Varint(static_cast<uint32_t>(u.score));
  w.Varint(static_cast<uint32_t>(u.kills));
  w.String(u.name);
  w.String(u.equipped);
  w.Vec(u.position);
}

bool HandRead(HandReader& r, Update& u) {
  return r.U64(u.dirty) && r.U32(u.hp) && r.U32(u.team) && r.U32(u.food) && r.I32(u.score) && r.I32(u.kills) &&
         r.String(u.name) && r.String(u.equipped) && r.Vec(u.position);
}

void BM_SyncUpdate_NetWriterReader(benchmark::State& state) {
  const Update in = Sample();
  Update out = Sample();
  NetWriter w;
  for (auto _ : state) {
    Write(w, in);
    NetReader r(w.data());
    bool ok = !w.failed() && Read(r, out);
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
    bool ok = !w.failed && HandRead(r, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * w.n));
}
BENCHMARK(BM_SyncUpdate_HandWritten);

}  // namespace

BENCHMARK_MAIN();
