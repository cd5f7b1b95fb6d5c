#pragma once
// The network tables of component types, kept as an extension of the engine's reflection
// registry: each networked class lists its synchronised variables (with their dirty bits and
// change hooks) and its commands, RPCs and target RPCs. Serialising, deserialising, sending
// and dispatching all read these tables, so the writer and the reader of a value come from one
// registration and cannot drift apart.
//
//   NORVO_NETWORK_COMPONENT(DamageManager, NetworkBehaviour) {
//     type.syncVar("HP", &DamageManager::HP, &DamageManager::OnHPChanged);   // bit 1
//     type.syncVar("Team", &DamageManager::Team);                             // bit 2
//     type.command("CmdRespawn", &DamageManager::CmdRespawn);
//     type.rpc("RpcODead", &DamageManager::RpcODead);
//   }
//
// Bits are 1, 2, 4, ... in declaration order; a derived class continues after the highest bit of
// its bases. `syncVarBit` gives a variable an explicit bit instead (a value shared with another
// variable travels with it). Calls are named by NetCallId(class, kind, name) and travel on
// channel 0 unless registered with channel 1.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/reflect.h"
#include "platform/net/net_call_hash.h"
#include "platform/net/transport.h"
#include "platform/replication/net_value.h"

namespace norvo {

class NetworkBehaviour;
class NetworkConnection;

struct SyncVarInfo {
  std::string name;
  std::any member;         // the `V C::*` pointer, so a setter finds its variable
  uint64_t explicitBit = 0;  // 0: numbered after the previous variable
  mutable uint64_t bit = 0;  // resolved on first use of the class's table
  std::function<void(const NetworkBehaviour&, NetWriter&)> write;
  // Reads one value; with `apply` it is stored (initial state) or handed to the hook (update).
  std::function<bool(NetworkBehaviour&, NetReader&, bool initialState, bool apply)> read;
  // The change hook with a pointer to the new value; empty when the variable has none.
  std::function<void(NetworkBehaviour&, const void* value)> hook;
};

struct NetCallInfo {
  std::string name;
  NetCallKind kind = NetCallKind::Cmd;
  uint32_t id = 0;
  uint8_t channel = kReliableChannel;
  std::any method;
  // Reads the arguments and calls the method; false (nothing called) when they are malformed
  // or followed by stray bytes. `connection` is what a target RPC's first parameter receives.
  std::function<bool(NetworkBehaviour&, NetReader&, NetworkConnection* connection)> invoke;
};

// What one class declares itself.
struct NetTypeInfo {
  std::vector<SyncVarInfo> vars;
  std::vector<NetCallInfo> calls;
};

// Everything a class has on the wire, its bases' declarations included.
struct NetClassTable {
  std::vector<const SyncVarInfo*> vars;  // base classes first, declaration order
  std::unordered_map<uint32_t, const NetCallInfo*> calls;
  uint64_t allBits = 0;
};

// The table of a component type, built on first use (after static initialisation, when every
// class and base is known). Thread-safe; the result lives as long as the process.
const NetClassTable& NetTable(const TypeInfo& type);
// The resolved variable of class C for a member pointer; nullptr when it is not registered.
const SyncVarInfo* FindSyncVar(const TypeInfo& declaring, const std::any& member,
                               bool (*same)(const std::any&, const std::any&));
const NetCallInfo* FindNetCall(const TypeInfo& declaring, const std::any& method,
                               bool (*same)(const std::any&, const std::any&));

namespace detail {
template <class P>
using Arg = std::decay_t<P>;

template <class M>
bool SameMember(const std::any& a, const std::any& b) {
  const M* x = std::any_cast<M>(&a);
  const M* y = std::any_cast<M>(&b);
  return x && y && *x == *y;
}

template <class... P>
bool ReadArgs(NetReader& r, std::tuple<Arg<P>...>& values) {
  return [&]<size_t... I>(std::index_sequence<I...>) {
    return (NetValue<Arg<P>>::Read(r, std::get<I>(values)) && ...);
  }(std::index_sequence_for<P...>{});
}
}  // namespace detail

template <class T>
class NetTypeBuilder : public TypeBuilder<T> {
 public:
  explicit NetTypeBuilder(TypeInfo& info) : TypeBuilder<T>(info) {}

  template <class F>
  NetTypeBuilder& field(std::string name, F T::*member) {
    TypeBuilder<T>::field(std::move(name), member);
    return *this;
  }
  template <class C, class R, class... P>
  NetTypeBuilder& method(std::string name, R (C::*fn)(P...)) {
    TypeBuilder<T>::method(std::move(name), fn);
    return *this;
  }

  // A synchronised variable that data may also set, numbered after the previous one.
  template <class V>
  NetTypeBuilder& syncVar(std::string name, V T::*member) {
    return addVar<V, V>(std::move(name), member, 0, nullptr);
  }
  template <class V, class H>
  NetTypeBuilder& syncVar(std::string name, V T::*member, void (T::*hook)(H)) {
    return addVar<V, H>(std::move(name), member, 0, hook);
  }
  template <class V>
  NetTypeBuilder& syncVarBit(std::string name, V T::*member, uint64_t bit) {
    return addVar<V, V>(std::move(name), member, bit, nullptr);
  }
  template <class V, class H>
  NetTypeBuilder& syncVarBit(std::string name, V T::*member, uint64_t bit, void (T::*hook)(H)) {
    return addVar<V, H>(std::move(name), member, bit, hook);
  }

  template <class... P>
  NetTypeBuilder& command(std::string name, void (T::*fn)(P...), uint8_t channel = kReliableChannel) {
    return addCall<false, P...>(std::move(name), NetCallKind::Cmd, fn, channel);
  }
  template <class... P>
  NetTypeBuilder& rpc(std::string name, void (T::*fn)(P...), uint8_t channel = kReliableChannel) {
    return addCall<false, P...>(std::move(name), NetCallKind::Rpc, fn, channel);
  }
  // A target RPC's first parameter is the connection it arrived on (the client's own).
  template <class... P>
  NetTypeBuilder& targetRpc(std::string name, void (T::*fn)(NetworkConnection*, P...),
                            uint8_t channel = kReliableChannel) {
    return addCall<true, P...>(std::move(name), NetCallKind::TargetRpc, fn, channel);
  }

 private:
  NetTypeInfo& table() { return this->info().template extension<NetTypeInfo>(); }

  template <class V, class H>
  NetTypeBuilder& addVar(std::string name, V T::*member, uint64_t bit, void (T::*hook)(H)) {
    static_assert(std::is_base_of_v<NetworkBehaviour, T>, "synchronised variables belong to networked components");
    TypeBuilder<T>::field(name, member);
    SyncVarInfo v;
    v.name = std::move(name);
    v.member = member;
    v.explicitBit = bit;
    v.write = [member](const NetworkBehaviour& b, NetWriter& w) {
      NetValue<V>::Write(w, static_cast<const T&>(b).*member);
    };
    v.read = [member, hook](NetworkBehaviour& b, NetReader& r, bool initialState, bool apply) {
      V value{};
      if (!NetValue<V>::Read(r, value)) return false;
      if (!apply) return true;
      T& self = static_cast<T&>(b);
      // The whole state of a new copy is stored as it is; an update goes through the hook,
      // which stores it through the setter.
      if (hook && !initialState) (self.*hook)(static_cast<std::decay_t<H>>(value));
      else self.*member = std::move(value);
      return true;
    };
    if (hook)
      v.hook = [hook](NetworkBehaviour& b, const void* value) {
        (static_cast<T&>(b).*hook)(static_cast<std::decay_t<H>>(*static_cast<const V*>(value)));
      };
    table().vars.push_back(std::move(v));
    return *this;
  }

  template <bool Targeted, class... P, class F>
  NetTypeBuilder& addCall(std::string name, NetCallKind kind, F fn, uint8_t channel) {
    static_assert(std::is_base_of_v<NetworkBehaviour, T>, "networked calls belong to networked components");
    NetCallInfo c;
    c.id = NetCallId(this->info().name(), kind, name);
    c.name = std::move(name);
    c.kind = kind;
    c.channel = channel < kChannelCount ? channel : kReliableChannel;
    c.method = fn;
    c.invoke = [fn](NetworkBehaviour& b, NetReader& r, NetworkConnection* connection) {
      std::tuple<detail::Arg<P>...> values;
      if (!detail::ReadArgs<P...>(r, values) || !r.Finished()) return false;
      T& self = static_cast<T&>(b);
      std::apply(
          [&](auto&&... a) {
            if constexpr (Targeted) (self.*fn)(connection, std::move(a)...);
            else {
              (void)connection;
              (self.*fn)(std::move(a)...);
            }
          },
          std::move(values));
      return true;
    };
    table().calls.push_back(std::move(c));
    return *this;
  }
};

}  // namespace norvo

// Registers a networked component type T (derived from Base); the body fills `type`, a
// NetTypeBuilder that adds synchronised variables and networked calls to the usual fields.
#define NORVO_NETWORK_COMPONENT(T, Base)                                                    \
  static void NORVO_CONCAT(norvoDescribe_, T)(::norvo::NetTypeBuilder<T> & type);           \
  static const bool NORVO_CONCAT(norvoRegistered_, T) = [] {                                \
    ::norvo::NetTypeBuilder<T> builder(::norvo::detail::registerType<T, Base>(#T));         \
    NORVO_CONCAT(norvoDescribe_, T)(builder);                                               \
    return true;                                                                            \
  }();                                                                                      \
  static void NORVO_CONCAT(norvoDescribe_, T)([[maybe_unused]] ::norvo::NetTypeBuilder<T> & type)
