#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "hex.h"
#include "platform/net/net_call_hash.h"
#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"

namespace norvo {
namespace {

using testing::FromHex;
using testing::ToHex;

// One value: how it is written, the bytes it must become, and a read that must give it back.
struct RoundTrip {
  const char* name;
  std::function<void(NetWriter&)> write;
  // Compared as text with the output of ToHex, so it must be written the same way: lower-case
  // pairs with single spaces.
  const char* hex;
  std::function<bool(NetReader&)> readBack;  // true when the read succeeded with the same value
};

// Wraps a reader method given as a member pointer. T is deduced from want and must be the type
// that method fills, hence 0u and not 0 for the unsigned reads.
template <typename T, typename Read>
std::function<bool(NetReader&)> Expect(T want, Read read) {
  // Captures by value, because the callable is stored in a table and runs long after this function
  // has returned.
  return [want, read](NetReader& r) {
    T got{};
    return (r.*read)(got) && got == want;
  };
}

// ReadString also takes a byte limit, and default arguments do not apply through a member pointer,
// so it needs its own helper that calls it by name.
std::function<bool(NetReader&)> ExpectString(std::string want) {
  return [want](NetReader& r) {
    std::string got;
    return r.ReadString(got) && got == want;
  };
}

// An angle arrives in [-180, 180), within half a step (1/364 degree) of what was sent.
std::function<bool(NetReader&)> ExpectAngle(float want) {
  return [want](NetReader& r) {
    float got = 1000;
    return r.ReadAngle(got) && std::abs(got - want) <= 0.5f / wire::kAngleStepsPerDegree;
  };
}

const RoundTrip kRoundTrips[] = {
    {"u32 zero", [](NetWriter& w) { w.WritePackedUInt32(0); }, "00", Expect(0u, &NetReader::ReadPackedUInt32)},
    {"u32 127", [](NetWriter& w) { w.WritePackedUInt32(127); }, "7f", Expect(127u, &NetReader::ReadPackedUInt32)},
    {"u32 128", [](NetWriter& w) { w.WritePackedUInt32(128); }, "80 01", Expect(128u, &NetReader::ReadPackedUInt32)},
    {"u32 300", [](NetWriter& w) { w.WritePackedUInt32(300); }, "ac 02", Expect(300u, &NetReader::ReadPackedUInt32)},
    {"u32 max", [](NetWriter& w) { w.WritePackedUInt32(0xFFFFFFFFu); }, "ff ff ff ff 0f",
     Expect(0xFFFFFFFFu, &NetReader::ReadPackedUInt32)},
    {"u64 2^35", [](NetWriter& w) { w.WritePackedUInt64(uint64_t{1} << 35); }, "80 80 80 80 80 01",
     Expect(uint64_t{1} << 35, &NetReader::ReadPackedUInt64)},
    {"u64 max", [](NetWriter& w) { w.WritePackedUInt64(~uint64_t{0}); }, "ff ff ff ff ff ff ff ff ff 01",
     Expect(~uint64_t{0}, &NetReader::ReadPackedUInt64)},
    {"i32 5", [](NetWriter& w) { w.WritePackedInt32(5); }, "05", Expect(5, &NetReader::ReadPackedInt32)},
    {"i32 -1", [](NetWriter& w) { w.WritePackedInt32(-1); }, "ff ff ff ff 0f", Expect(-1, &NetReader::ReadPackedInt32)},
    {"i32 min", [](NetWriter& w) { w.WritePackedInt32(std::numeric_limits<int32_t>::min()); }, "80 80 80 80 08",
     Expect(std::numeric_limits<int32_t>::min(), &NetReader::ReadPackedInt32)},
    {"net id", [](NetWriter& w) { w.WriteNetId(1000); }, "e8 07", Expect(NetId{1000}, &NetReader::ReadNetId)},
    {"bool false", [](NetWriter& w) { w.WriteBool(false); }, "00", Expect(false, &NetReader::ReadBool)},
    {"bool true", [](NetWriter& w) { w.WriteBool(true); }, "01", Expect(true, &NetReader::ReadBool)},
    {"float 1", [](NetWriter& w) { w.WriteFloat(1.0f); }, "00 00 80 3f", Expect(1.0f, &NetReader::ReadFloat)},
    {"float -2.5", [](NetWriter& w) { w.WriteFloat(-2.5f); }, "00 00 20 c0", Expect(-2.5f, &NetReader::ReadFloat)},
    {"float inf", [](NetWriter& w) { w.WriteFloat(INFINITY); }, "00 00 80 7f",
     Expect(std::numeric_limits<float>::infinity(), &NetReader::ReadFloat)},
    {"vec3", [](NetWriter& w) { w.WriteVec3({1, -2, 0.5f}); }, "00 00 80 3f 00 00 00 c0 00 00 00 3f",
     Expect(Vec3{1, -2, 0.5f}, &NetReader::ReadVec3)},
    {"quat identity", [](NetWriter& w) { w.WriteQuat(Quat::identity()); },
     "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 3f", Expect(Quat::identity(), &NetReader::ReadQuat)},
    {"angle 0", [](NetWriter& w) { w.WriteAngle(0); }, "00 00", ExpectAngle(0)},
    {"angle 90", [](NetWriter& w) { w.WriteAngle(90); }, "00 40", ExpectAngle(90)},
    {"angle -90", [](NetWriter& w) { w.WriteAngle(-90); }, "00 c0", ExpectAngle(-90)},
    {"angle 270 arrives as -90", [](NetWriter& w) { w.WriteAngle(270); }, "00 c0", ExpectAngle(-90)},
    {"angle 180 arrives as -180", [](NetWriter& w) { w.WriteAngle(180); }, "00 80", ExpectAngle(-180)},
    {"angle -540 arrives as -180", [](NetWriter& w) { w.WriteAngle(-540); }, "00 80", ExpectAngle(-180)},
    {"angle 1/182 degree", [](NetWriter& w) { w.WriteAngle(1 / wire::kAngleStepsPerDegree); }, "01 00",
     ExpectAngle(1 / wire::kAngleStepsPerDegree)},
    {"angle 359.999 arrives as 0", [](NetWriter& w) { w.WriteAngle(359.999f); }, "00 00", ExpectAngle(0)},
    {"empty string", [](NetWriter& w) { w.WriteString(""); }, "00", ExpectString("")},
    {"utf-8 string", [](NetWriter& w) { w.WriteString("h\xC3\xA9!"); }, "04 68 c3 a9 21", ExpectString("h\xC3\xA9!")},
    {"4-byte utf-8", [](NetWriter& w) { w.WriteString("\xF0\x9F\x98\x80"); }, "04 f0 9f 98 80",
     ExpectString("\xF0\x9F\x98\x80")},
    {"block", [](NetWriter& w) { w.WriteBlock(FromHex("01 02 03")); }, "03 01 02 03",
     [](NetReader& r) {
       std::span<const uint8_t> b;
       return r.ReadBlock(b) && ToHex(b) == "01 02 03";
     }},
    {"raw bytes", [](NetWriter& w) { w.WriteBytes(FromHex("ff 00")); }, "ff 00",
     [](NetReader& r) {
       std::span<const uint8_t> b;
       return r.ReadBytes(b, 2) && ToHex(b) == "ff 00";
     }},
};

TEST(NetEncoding, EveryValueHasItsBytesAndReadsBack) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    NetWriter w;
    c.write(w);
    ASSERT_FALSE(w.failed());
    EXPECT_EQ(ToHex(w.data()), c.hex);
    NetReader r(w.data());
    EXPECT_TRUE(c.readBack(r));
    // The read must use up the whole message; a value that decodes correctly but leaves bytes
    // behind fails here.
    EXPECT_TRUE(r.Finished());
  }
}

// Nothing in the message marks types or borders, so reads must follow the order of the writes.
// Here 300 takes 2 bytes, "ab" 3, -7 5, the vector 12 and the bool 1, and one misjudged length
// would shift all that follows.
TEST(NetEncoding, ValuesInSequenceKeepTheirBoundaries) {
  NetWriter w;
  w.WritePackedUInt32(300);
  w.WriteString("ab");
  w.WritePackedInt32(-7);
  w.WriteVec3({3, 4, 5});
  w.WriteBool(true);
  NetReader r(w.data());
  uint32_t u;
  std::string s;
  int32_t i;
  Vec3 v;
  bool b;
  // && runs the reads from left to right and stops at the first failure. The ASSERT then leaves
  // the test, so the variables without initial values are not compared.
  ASSERT_TRUE(r.ReadPackedUInt32(u) && r.ReadString(s) && r.ReadPackedInt32(i) && r.ReadVec3(v) && r.ReadBool(b));
  EXPECT_EQ(u, 300u);
  EXPECT_EQ(s, "ab");
  EXPECT_EQ(i, -7);
  EXPECT_EQ(v, (Vec3{3, 4, 5}));
  EXPECT_TRUE(b);
  EXPECT_TRUE(r.Finished());
}

// Bytes that some read must refuse. Each is a whole message, so also a truncation or overflow case.
struct Malformed {
  const char* name;
  const char* hex;
  std::function<bool(NetReader&)> read;  // the read under test, returns its result
};

// There is no expected value to deduce T from, so each entry names it. The value read is thrown
// away; only the result counts.
template <typename T, typename Read>
std::function<bool(NetReader&)> Try(Read read) {
  return [read](NetReader& r) {
    T v{};
    return (r.*read)(v);
  };
}
// The limit is a parameter so that an entry can lower it: four letters against TryString(3) are
// refused although all the bytes are there.
std::function<bool(NetReader&)> TryString(size_t maxBytes = kDefaultMaxStringBytes) {
  return [maxBytes](NetReader& r) {
    std::string s;
    return r.ReadString(s, maxBytes);
  };
}

const Malformed kMalformed[] = {
    {"angle cut short", "00", Try<float>(&NetReader::ReadAngle)},
    {"u32 from nothing", "", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"u32 cut after continuation", "80", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"u32 cut after four bytes", "ff ff ff ff", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"u32 above 2^32", "ff ff ff ff 10", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"u32 six bytes", "80 80 80 80 80 00", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"u32 longer form than needed", "80 00", Try<uint32_t>(&NetReader::ReadPackedUInt32)},
    {"i32 above 2^32", "80 80 80 80 7f", Try<int32_t>(&NetReader::ReadPackedInt32)},
    {"u64 above 2^64", "ff ff ff ff ff ff ff ff ff 02", Try<uint64_t>(&NetReader::ReadPackedUInt64)},
    {"u64 cut", "ff ff ff", Try<uint64_t>(&NetReader::ReadPackedUInt64)},
    {"u64 longer form than needed", "81 80 00", Try<uint64_t>(&NetReader::ReadPackedUInt64)},
    {"bool from nothing", "", Try<bool>(&NetReader::ReadBool)},
    {"bool that is 2", "02", Try<bool>(&NetReader::ReadBool)},
    {"float three bytes", "00 00 80", Try<float>(&NetReader::ReadFloat)},
    {"vec3 eleven bytes", "00 00 80 3f 00 00 80 3f 00 00 80", Try<Vec3>(&NetReader::ReadVec3)},
    {"vec3 with NaN", "00 00 c0 7f 00 00 00 00 00 00 00 00", Try<Vec3>(&NetReader::ReadVec3)},
    {"quat with infinity", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80 ff", Try<Quat>(&NetReader::ReadQuat)},
    {"quat fifteen bytes", "00 00 00 00 00 00 00 00 00 00 00 00 00 00 80", Try<Quat>(&NetReader::ReadQuat)},
    {"string length past end", "05 61 62", TryString()},
    {"string length cut", "80", TryString()},
    {"string over its limit", "04 61 62 63 64", TryString(3)},
    {"string with a lone continuation byte", "02 61 80", TryString()},
    {"string with a cut sequence", "02 61 c3", TryString()},
    {"string with an overlong slash", "02 c0 af", TryString()},
    {"string with a surrogate", "03 ed a0 80", TryString()},
    {"string above U+10FFFF", "04 f4 90 80 80", TryString()},
    {"string with byte ff", "01 ff", TryString()},
    {"block past end", "04 01 02 03", [](NetReader& r) {
       std::span<const uint8_t> b;
       return r.ReadBlock(b);
     }},
    {"block over its limit", "03 01 02 03", [](NetReader& r) {
       std::span<const uint8_t> b;
       return r.ReadBlock(b, 2);
     }},
    {"bytes past end", "01 02", [](NetReader& r) {
       std::span<const uint8_t> b;
       return r.ReadBytes(b, 3);
     }},
};

TEST(NetEncoding, MalformedInputFailsAndStaysFailed) {
  for (const Malformed& c : kMalformed) {
    SCOPED_TRACE(c.name);
    const auto bytes = FromHex(c.hex);
    NetReader r(bytes);
    EXPECT_FALSE(c.read(r));
    EXPECT_TRUE(r.failed());
    // A failed read must not move the position past the end, whatever length the bytes claimed.
    EXPECT_LE(r.position(), bytes.size());
    // Sticky: even a read that would fit now fails, so one check at the end of a decoder is enough.
    uint32_t untouched = 77;
    EXPECT_FALSE(r.ReadPackedUInt32(untouched));
    // 77 is neither zero nor a value from the table, so a refused read that cleared or filled its
    // output would be noticed.
    EXPECT_EQ(untouched, 77u);
    // After a failure the rest reads as empty even when bytes remain, so a decoder cannot pick up
    // data behind a broken value.
    EXPECT_TRUE(r.ReadRest().empty());
  }
}

TEST(NetEncoding, FailedReadLeavesItsOutputAlone) {
  // The length says 2 but a single byte follows. The string must not receive that one byte as a
  // partial result.
  const auto bytes = FromHex("02 61");
  NetReader r(bytes);
  std::string s = "kept";
  EXPECT_FALSE(r.ReadString(s));
  EXPECT_EQ(s, "kept");
}

TEST(NetWriterLimits, RefusedWritesAppendNothingAndStick) {
  NetWriter w(8);
  w.WritePackedUInt32(1);
  w.WriteString("\xC3");  // not UTF-8
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(ToHex(w.data()), "01");
  w.WriteBool(true);  // would fit, but the message is already broken
  EXPECT_EQ(w.size(), 1u);

  w.Clear();
  EXPECT_FALSE(w.failed());
  w.WriteString("abcdefg");  // 1 + 7 bytes: exactly the limit
  EXPECT_FALSE(w.failed());
  w.WriteBool(true);
  EXPECT_TRUE(w.failed());
  EXPECT_EQ(w.size(), 8u);

  NetWriter small;
  small.WriteString("abcd", 3);
  small.WriteVec3({NAN, 0, 0});
  EXPECT_TRUE(small.failed());
  EXPECT_EQ(small.size(), 0u);
  for (float angle : {NAN, INFINITY, -INFINITY}) {
    NetWriter w2;
    w2.WriteAngle(angle);
    EXPECT_TRUE(w2.failed());
    EXPECT_EQ(w2.size(), 0u);
  }
}

// Of the 3 bytes, 1 is used and 300 needs the other 2. A writer that asked for room for the
// longest form, five bytes, would refuse this value although it fits.
TEST(NetWriterLimits, VarintAtTheEdgeUsesItsExactLength) {
  NetWriter w(3);
  w.WritePackedUInt32(1);
  w.WritePackedUInt32(300);  // two bytes fill the writer exactly
  EXPECT_FALSE(w.failed());
  EXPECT_EQ(ToHex(w.data()), "01 ac 02");
}

TEST(NetCallHash, MatchesTheKnownIdentifiers) {
  static_assert(NetCallHash("PlayerLobby:Cmd:CmdTeamChange") == 1536877538u);
  EXPECT_EQ(NetCallHash("PlayerLobby:Cmd:CmdTeamChange"), 1536877538u);
  // Code units, not bytes: U+00E9 is one unit, U+1F600 the pair D83D DE00.
  EXPECT_EQ(NetCallHash("\xC3\xA9"), 0xE9u);
  EXPECT_EQ(NetCallHash("\xF0\x9F\x98\x80"), 0xD83Du * 31u + 0xDE00u);
  EXPECT_EQ(NetCallHash("\xFF"), 0xFFFDu);
}

}  // namespace
}  // namespace norvo
