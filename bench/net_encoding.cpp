// A character's state update as the game sends and takes it, against a codec written by hand for
// the same fields. Two pairs, each side by side in one run:
// - BM_SyncUpdate_Component vs BM_SyncUpdate_HandWritten: serialise and deserialise. A
//   CharacterSystem with every synchronised variable dirty writes its block with OnSerialize (the
//   bytes the peer puts in a SyncVars message); a second CharacterSystem reads it with
//   OnDeserialize (through the HP hook, as an update). The hand codec writes the same ten fields
//   in the same encodings and reads them straight into their places.
// - BM_SyncUpdate_ComponentAsPeerTakesIt vs BM_SyncUpdate_HandWrittenWhole: the same, with what the
//   receiving peer adds to take a message whole or not at all: the component's CheckState over the
//   block before OnDeserialize; the hand codec reads into a staging copy, then stores it.
// The hand codec is plain code for this one update and nothing more, doing what the game's path
// must do too: it honours the dirty mask, bounds the buffer, checks string lengths and UTF-8 (with
// the same check function), finite positions, 8-bit values in range, the 32-bit bound and shortest
// form of every varint. It skips only what a generic path has and a hand codec does not: the
// variable tables and the change hook. The ratio is what the game's generality costs.
// Run: bench_net_encoding --benchmark_format=json
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "characters/character_system.h"
#include "engine_common.h"
#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"
#include "platform/net/utf8.h"

namespace {

using namespace norvo;

// The values of one update: a player who took a hit, with names and a position.
struct Update {
  uint8_t hp = 87, team = 2;
  int32_t netId = 42;
  std::string userId = "u-7f3a9c21", userName = "Player_0042";
  int32_t lastHitBy = 7;
  std::string characterKey = "Soldier";
  uint8_t movementIndex = 1;
  Vec3 position{153.25f, 12.5f, -87.125f};
  float yaw = 271.5f;
};

void Fill(CharacterSystem& c, const Update& u) {
  c.HP = u.hp;
  c.Team = u.team;
  c.NetID = u.netId;
  c.UserID = u.userId;
  c.UserName = u.userName;
  c.LastHitByID = u.lastHitBy;
  c.CharacterKey = u.characterKey;
  c.MovementIndex = u.movementIndex;
  c.positionSync = u.position;
  c.rotationYSync = u.yaw;
}

// Two characters in two quiet worlds: the sender's and the receiver's copy.
struct Pair {
  bench::BenchData data;
  World sender{bench::BenchWorld(data)}, receiver{bench::BenchWorld(data)};
  CharacterSystem* from = nullptr;
  CharacterSystem* to = nullptr;
  Pair() {
    sender.log().setLevel(LogLevel::Warning);
    receiver.log().setLevel(LogLevel::Warning);
    {
      World::Scope scope(sender);
      from = sender.CreateObject("Character")->AddComponent<CharacterSystem>();
      Fill(*from, Update{});
    }
    World::Scope scope(receiver);
    to = receiver.CreateObject("Character")->AddComponent<CharacterSystem>();
  }
};

// Every variable dirty, written as the peer writes a SyncVars block; then read by the copy,
// checked first when `whole`.
void ComponentUpdates(benchmark::State& state, bool whole) {
  Pair pair;
  NetWriter w;
  bool ok = true;
  for (auto _ : state) {
    w.Clear();
    pair.from->SetDirtyBit(~uint64_t{0});
    pair.from->OnSerialize(w, false);
    ok = !w.failed();
    if (whole) {
      NetReader check(w.data());
      ok = ok && pair.to->CheckState(check, false) && check.Finished();
    }
    if (ok) {
      NetReader apply(w.data());
      pair.to->OnDeserialize(apply, false);
      ok = apply.Finished();
    }
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  if (!ok || pair.to->UserName != pair.from->UserName || pair.to->HP != pair.from->HP ||
      pair.to->positionSync != pair.from->positionSync)
    state.SkipWithError("the update did not arrive whole");
  state.counters["bytes"] = static_cast<double>(w.size());
}

void BM_SyncUpdate_Component(benchmark::State& state) { ComponentUpdates(state, false); }
void BM_SyncUpdate_ComponentAsPeerTakesIt(benchmark::State& state) { ComponentUpdates(state, true); }
BENCHMARK(BM_SyncUpdate_Component);
BENCHMARK(BM_SyncUpdate_ComponentAsPeerTakesIt);

// ---- the baseline ----

constexpr size_t kMaxString = kDefaultMaxStringBytes;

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
  void Float(float f) {
    if (!Room(4)) return;
    std::memcpy(buf + n, &f, 4);
    n += 4;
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
    if (s.size() > kMaxString || !utf8::IsValid(s)) failed = true;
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
  bool U8(uint8_t& out) {
    uint32_t v;
    if (!U32(v) || v > 255) return Fail();
    out = static_cast<uint8_t>(v);
    return true;
  }
  bool I32(int32_t& out) {
    uint32_t v;
    if (!U32(v)) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  bool Float(float& out) {
    if (end - p < 4) return Fail();
    std::memcpy(&out, p, 4);
    p += 4;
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
    if (!utf8::IsValid(p, len)) return Fail();
    if (s.size() != len || std::memcmp(s.data(), p, len) != 0) s.assign(reinterpret_cast<const char*>(p), len);
    p += len;
    return true;
  }
};

// The bits of the fields, in the order the character's state lists them.
enum : uint64_t {
  kHp = 1, kTeam = 2, kNetId = 4, kUserId = 8, kUserName = 16, kLastHit = 32,
  kKey = 64, kMovement = 128, kPosition = 256, kYaw = 512, kAll = 1023
};

void HandWrite(HandWriter& w, const Update& u, uint64_t mask) {
  w.n = 0;
  w.failed = false;
  w.Varint(mask);
  if (mask & kHp) w.Varint(u.hp);
  if (mask & kTeam) w.Varint(u.team);
  if (mask & kNetId) w.Varint(static_cast<uint32_t>(u.netId));
  if (mask & kUserId) w.String(u.userId);
  if (mask & kUserName) w.String(u.userName);
  if (mask & kLastHit) w.Varint(static_cast<uint32_t>(u.lastHitBy));
  if (mask & kKey) w.String(u.characterKey);
  if (mask & kMovement) w.Varint(u.movementIndex);
  if (mask & kPosition) w.Vec(u.position);
  if (mask & kYaw) w.Float(u.yaw);
}

// Reads the fields the mask names into `to`; true when the whole update is sound and nothing
// follows it.
bool HandRead(HandReader& r, Update& to, uint64_t& mask) {
  if (!r.U64(mask) || (mask & ~uint64_t{kAll})) return false;
  return (!(mask & kHp) || r.U8(to.hp)) && (!(mask & kTeam) || r.U8(to.team)) &&
         (!(mask & kNetId) || r.I32(to.netId)) && (!(mask & kUserId) || r.String(to.userId)) &&
         (!(mask & kUserName) || r.String(to.userName)) && (!(mask & kLastHit) || r.I32(to.lastHitBy)) &&
         (!(mask & kKey) || r.String(to.characterKey)) && (!(mask & kMovement) || r.U8(to.movementIndex)) &&
         (!(mask & kPosition) || r.Vec(to.position)) && (!(mask & kYaw) || r.Float(to.yaw)) && r.p == r.end;
}

void Store(Update& to, const Update& staged, uint64_t mask) {
  if (mask & kHp) to.hp = staged.hp;
  if (mask & kTeam) to.team = staged.team;
  if (mask & kNetId) to.netId = staged.netId;
  if (mask & kUserId) to.userId = staged.userId;
  if (mask & kUserName) to.userName = staged.userName;
  if (mask & kLastHit) to.lastHitBy = staged.lastHitBy;
  if (mask & kKey) to.characterKey = staged.characterKey;
  if (mask & kMovement) to.movementIndex = staged.movementIndex;
  if (mask & kPosition) to.position = staged.position;
  if (mask & kYaw) to.yaw = staged.yaw;
}

// The same update by hand; read straight into place, or staged and then stored when `whole`.
void HandUpdates(benchmark::State& state, bool whole) {
  const Update in;
  Update out, staged;
  out.userId = out.userName = out.characterKey = "";
  HandWriter w;
  bool ok = true;
  for (auto _ : state) {
    HandWrite(w, in, kAll);
    HandReader r{w.buf, w.buf + w.n};
    uint64_t mask = 0;
    if (whole) {
      ok = !w.failed && HandRead(r, staged, mask);
      if (ok) Store(out, staged, mask);
    } else {
      ok = !w.failed && HandRead(r, out, mask);
    }
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  if (!ok || out.userName != in.userName || out.position != in.position)
    state.SkipWithError("the update did not arrive whole");
  state.counters["bytes"] = static_cast<double>(w.n);
}

void BM_SyncUpdate_HandWritten(benchmark::State& state) { HandUpdates(state, false); }
void BM_SyncUpdate_HandWrittenWhole(benchmark::State& state) { HandUpdates(state, true); }
BENCHMARK(BM_SyncUpdate_HandWritten);
BENCHMARK(BM_SyncUpdate_HandWrittenWhole);

}  // namespace

BENCHMARK_MAIN();
