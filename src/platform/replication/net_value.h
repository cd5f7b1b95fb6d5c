#pragma once
// How each type of synchronised variable and call argument travels: one NetValue<T> per type,
// used by both the writer and the reader side of the registry so the two can never disagree.
// Integers travel packed (a negative int as its 32-bit two's complement), bytes packed and
// range-checked on arrival, floats as 4 bytes, booleans as one byte, strings bounded, vectors
// and rotations as floats, object references as network ids (0 = none). A value that does not
// fit its type on arrival fails the read, so the whole message is dropped. Encoding() names the
// form for the state-layout reference (docs/state-layout.md).
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

#include "platform/engine/object.h"
#include "platform/net/net_reader.h"
#include "platform/net/net_writer.h"

namespace norvo {

template <class T, class = void>
struct NetValue;

template <>
struct NetValue<bool> {
  static std::string Encoding() { return "boolean"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, bool v) { w.WriteBool(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, bool& out) { return r.ReadBool(out); }
};

// Unsigned integers up to 32 bits: packed, refused when the value does not fit.
template <class T>
struct NetValue<T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool> &&
                                    (sizeof(T) <= 4)>> {
  static std::string Encoding() {
    return "packed unsigned integer, 0 to " + std::to_string(std::numeric_limits<T>::max());
  }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, T v) { w.WritePackedUInt32(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, T& out) {
    uint32_t v;
    if (!r.ReadPackedUInt32(v) || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
  }
};

// Signed integers up to 32 bits: the packed 32-bit two's complement.
template <class T>
struct NetValue<T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T> && (sizeof(T) <= 4)>> {
  static std::string Encoding() {
    return "packed 32-bit two's complement, " + std::to_string(std::numeric_limits<T>::min()) + " to " +
           std::to_string(std::numeric_limits<T>::max());
  }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, T v) { w.WritePackedInt32(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, T& out) {
    int32_t v;
    if (!r.ReadPackedInt32(v) || v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <class T>
struct NetValue<T, std::enable_if_t<std::is_integral_v<T> && (sizeof(T) == 8)>> {
  static std::string Encoding() { return "packed 64-bit integer"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, T v) { w.WritePackedUInt64(static_cast<uint64_t>(v)); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, T& out) {
    uint64_t v;
    if (!r.ReadPackedUInt64(v)) return false;
    out = static_cast<T>(v);
    return true;
  }
};

template <class E>
struct NetValue<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static std::string Encoding() { return "enumeration as " + NetValue<U>::Encoding(); }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, E v) { NetValue<U>::Write(w, static_cast<U>(v)); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, E& out) {
    U v;
    if (!NetValue<U>::Read(r, v)) return false;
    out = static_cast<E>(v);
    return true;
  }
};

template <>
struct NetValue<float> {
  static std::string Encoding() { return "float"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, float v) { w.WriteFloat(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, float& out) { return r.ReadFloat(out); }
};

template <>
struct NetValue<std::string> {
  static std::string Encoding() { return "string"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, const std::string& v) { w.WriteString(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, std::string& out) { return r.ReadString(out); }
};

// An angle in degrees that travels in two bytes (NetWriter::WriteAngle). For directions other
// machines show (a body's yaw, a head's pitch), where a float's 4 bytes buy nothing anyone sees.
struct NetAngle {
  float degrees = 0;
  NetAngle() = default;
  NetAngle(float d) : degrees(d) {}  // NOLINT: a call takes a plain float for it
  operator float() const { return degrees; }
};

template <>
struct NetValue<NetAngle> {
  static std::string Encoding() { return "angle"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, NetAngle v) { w.WriteAngle(v.degrees); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, NetAngle& out) { return r.ReadAngle(out.degrees); }
};

// Two plain floats: like a float, any bit pattern arrives and its user checks the range.
template <>
struct NetValue<Vec2> {
  static std::string Encoding() { return "2-vector"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, Vec2 v) {
    w.WriteFloat(v.x);
    w.WriteFloat(v.y);
  }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, Vec2& out) { return r.ReadFloat(out.x) && r.ReadFloat(out.y); }
};

template <>
struct NetValue<Vec3> {
  static std::string Encoding() { return "vector"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, Vec3 v) { w.WriteVec3(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, Vec3& out) { return r.ReadVec3(out); }
};

template <>
struct NetValue<Quat> {
  static std::string Encoding() { return "rotation"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, Quat v) { w.WriteQuat(v); }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, Quat& out) { return r.ReadQuat(out); }
};

// Object references: the network id of the object's identity (its own or its nearest parent's).
// An id this machine does not know reads as an empty reference, not as a malformed message:
// the object may simply have been destroyed meanwhile.
namespace netref {
NetId IdOf(const SceneObject* object);
SceneObject* ObjectOf(NetId id);  // in the current world
}  // namespace netref

template <class T>
struct NetValue<Ref<T>> {
  static std::string Encoding() { return "network id (object reference)"; }
  NORVO_WIRE_INLINE static void Write(NetWriter& w, const Ref<T>& v) {
    const T* target = v.get();
    if constexpr (std::is_same_v<T, SceneObject>) {
      w.WriteNetId(netref::IdOf(target));
    } else {
      w.WriteNetId(target ? netref::IdOf(&target->object()) : 0);
    }
  }
  NORVO_WIRE_INLINE static bool Read(NetReader& r, Ref<T>& out) {
    NetId id;
    if (!r.ReadNetId(id)) return false;
    SceneObject* o = netref::ObjectOf(id);
    if constexpr (std::is_same_v<T, SceneObject>) {
      out = Ref<SceneObject>(o);
    } else if constexpr (std::is_same_v<T, Transform>) {
      out = o ? Ref<Transform>(&o->transform()) : Ref<Transform>();
    } else {
      T* c = o ? o->GetComponent<T>() : nullptr;
      if (o && !c) c = o->GetComponentInChildren<T>(true);
      out = Ref<T>(c);
    }
    return true;
  }
};

// Reads past one value without keeping it: true when NetValue<T>::Read would take it. A peer
// checks a whole message before it applies any of it, so this runs for every value received.
template <class T>
NORVO_WIRE_INLINE bool CheckNetValue(NetReader& r) {
  if constexpr (std::is_same_v<T, std::string>) {
    return r.SkipString();
  } else if constexpr (std::is_trivially_copyable_v<T>) {
    T value{};
    return NetValue<T>::Read(r, value);
  } else {
    thread_local T value{};
    return NetValue<T>::Read(r, value);
  }
}

}  // namespace norvo
