#pragma once
// The network tables of component types, kept as an extension of the engine's reflection
// registry: each networked class lists its synchronised variables (with their dirty bits and
// change hooks) and its commands, RPCs and target RPCs. Serialising, deserialising, sending
// and dispatching all read these tables, so the writer and the reader of a value come from one
// registration and cannot drift apart.
//
//   NORVO_NETWORK_COMPONENT(DamageManager, NetworkBehaviour) {
//     type.syncVars<Hooked<&Self::HP, &Self::OnHPChanged>, &Self::Team, &Self::NetID>()
//         .commands<&Self::CmdRespawn>()
//         .rpcs<&Self::RpcODead>();
//   }
//
// The variables of one syncVars<...> list are coded by one function each way, compiled from the
// list, so a class registered in one list pays one call per state update, not one per variable.
// Bits are 1, 2, 4, ... in declaration order; a derived class continues after the highest bit of
// its bases. `syncVarBit` gives a variable an explicit bit instead (a value shared with another
// variable travels with it). A class's calls are numbered 0, 1, ... in registration order, its
// bases' first, and travel on channel 0 unless registered with channel 1.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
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
  std::string encoding;      // how the value travels, in the words of docs/protocol.md

  // The change hook with a pointer to the new value; null when the variable has none.
  void (*hook)(NetworkBehaviour&, const void* value) = nullptr;
};

struct NetCallInfo {
  std::string name;
  NetCallKind kind = NetCallKind::Cmd;
  mutable uint32_t index = 0;  // among its class's calls, bases' first: resolved with the class table
  uint8_t channel = kReliableChannel;
  std::any method;
  // Reads the arguments and calls the method; false (nothing called) when they are malformed
  // or followed by stray bytes. `connection` is what a target RPC's first parameter receives.
  std::function<bool(NetworkBehaviour&, NetReader&, NetworkConnection* connection)> invoke;
};

// Variables registered together (one syncVars<...> list), coded by one call each way. Their bits
// are consecutive, so the codecs take the dirty mask shifted down to the group's first bit: bit i
// is the group's i-th variable.
struct SyncVarGroup {
  size_t first = 0, count = 0;  // in NetTypeInfo::vars
  void (*write)(const NetworkBehaviour&, NetWriter&, uint64_t mask) = nullptr;
  bool (*check)(NetReader&, uint64_t mask) = nullptr;
  bool (*apply)(NetworkBehaviour&, NetReader&, uint64_t mask, bool initialState) = nullptr;
};

// What one class declares itself.
struct NetTypeInfo {
  std::vector<SyncVarInfo> vars;
  std::vector<SyncVarGroup> groups;
  std::vector<NetCallInfo> calls;
};

// Everything a class has on the wire, its bases' declarations included.
struct NetClassTable {
  // What a state update runs per variable, side by side in memory: `vars` in the same order.
  struct Codec {
    uint64_t groupBits;  // any of these dirty: the group has something to code
    int shift;           // of the group's first bit
    const SyncVarGroup* group;
  };
  std::vector<const SyncVarInfo*> vars;  // base classes first, declaration order
  std::vector<Codec> codecs;             // the groups of `vars`, in the same order
  std::vector<const NetCallInfo*> calls;  // by index: base classes first, registration order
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

namespace detail {
// A value to read into that is not the variable: one per thread, so that a string read keeps its
// buffer from one message to the next.
template <class V>
V& Scratch() {
  thread_local V value{};
  return value;
}

template <class F>
struct HookOf;
template <class C, class H>
struct HookOf<void (C::*)(H)> {
  using Class = C;
  using Value = std::decay_t<H>;
};
}  // namespace detail

// A synchronised variable with a change hook, as an entry of a syncVars<...> list.
template <auto Member, auto Hook>
struct HookedVar {
  static constexpr auto member = Member;
  static constexpr auto hook = Hook;
};
template <auto Member, auto Hook>
inline constexpr HookedVar<Member, Hook> Hooked{};

namespace detail {
template <class E>
struct VarEntry {  // a plain member pointer
  static constexpr bool hooked = false;
};
template <auto Member, auto Hook>
struct VarEntry<HookedVar<Member, Hook>> {
  static constexpr bool hooked = true;
};
template <auto E>
constexpr auto EntryMember() {
  if constexpr (VarEntry<std::decay_t<decltype(E)>>::hooked) return std::decay_t<decltype(E)>::member;
  else return E;
}
template <auto E>
constexpr auto EntryHook() {
  if constexpr (VarEntry<std::decay_t<decltype(E)>>::hooked) return std::decay_t<decltype(E)>::hook;
  else return nullptr;
}
}  // namespace detail

// The builder of NORVO_NETWORK_COMPONENT: fields and methods as for any component, and the
// synchronised variables and networked calls.
template <class T>
class NetTypeBuilder : public TypeBuilderBase<T, NetTypeBuilder<T>> {
 public:
  using TypeBuilderBase<T, NetTypeBuilder<T>>::TypeBuilderBase;

  // Synchronised variables that data may also set, numbered after the previous one; an entry
  // `Hooked<&Self::HP, &Self::OnHPChanged>` gives one a change hook.
  template <auto... Entries>
  NetTypeBuilder& syncVars() {
    const size_t first = table().vars.size();
    (addVar<detail::EntryMember<Entries>(), detail::EntryHook<Entries>()>(0), ...);
    addGroup<Entries...>(first);
    return *this;
  }
  // One with a change hook: `syncVar<&Self::HP, &Self::OnHPChanged>()`.
  template <auto Member, auto Hook>
  NetTypeBuilder& syncVar() {
    return syncVars<Hooked<Member, Hook>>();
  }
  // One with an explicit dirty bit: a value shared with another variable travels with it.
  template <auto Member, auto Hook = nullptr>
  NetTypeBuilder& syncVarBit(uint64_t bit) {
    const size_t first = table().vars.size();
    addVar<Member, Hook>(bit);
    if constexpr (std::is_same_v<decltype(Hook), std::nullptr_t>) addGroup<Member>(first);
    else addGroup<Hooked<Member, Hook>>(first);
    return *this;
  }

  template <auto... Methods>
  NetTypeBuilder& commands(uint8_t channel = kReliableChannel) {
    (addCall<Methods, false>(NetCallKind::Cmd, channel, Methods), ...);
    return *this;
  }
  template <auto... Methods>
  NetTypeBuilder& rpcs(uint8_t channel = kReliableChannel) {
    (addCall<Methods, false>(NetCallKind::Rpc, channel, Methods), ...);
    return *this;
  }
  // A target RPC's first parameter is the connection it arrived on (the client's own).
  template <auto... Methods>
  NetTypeBuilder& targetRpcs(uint8_t channel = kReliableChannel) {
    (addCall<Methods, true>(NetCallKind::TargetRpc, channel, Methods), ...);
    return *this;
  }

 private:
  NetTypeInfo& table() { return this->info().template extension<NetTypeInfo>(); }

  template <auto Member, auto Hook>
  void addVar(uint64_t bit) {
    static_assert(std::is_base_of_v<NetworkBehaviour, T>, "synchronised variables belong to networked components");
    using V = typename detail::MemberOf<decltype(Member)>::Value;
    constexpr bool hooked = !std::is_same_v<decltype(Hook), std::nullptr_t>;
    this->template addField<Member>();
    SyncVarInfo v;
    v.name = std::string(detail::MemberName<Member>());
    v.member = Member;
    v.explicitBit = bit;
    v.encoding = NetValue<V>::Encoding();
    if constexpr (hooked)
      v.hook = [](NetworkBehaviour& b, const void* value) {
        (static_cast<T&>(b).*Hook)(
            static_cast<typename detail::HookOf<decltype(Hook)>::Value>(*static_cast<const V*>(value)));
      };
    table().vars.push_back(std::move(v));
  }

  template <auto Entry>
  using ValueOf = typename detail::MemberOf<decltype(detail::EntryMember<Entry>())>::Value;

  // One variable read on arrival. A plain one is read straight into place (the peer checks a
  // message whole first). A hooked one is stored as it is in the whole state of a new copy; an
  // update goes through the hook, which stores it through the setter. A string read for the
  // hook goes through a scratch value kept per thread, so that it keeps its buffer.
  template <auto Entry>
  static bool applyVar(T& self, NetReader& r, bool initialState) {
    using V = ValueOf<Entry>;
    constexpr auto member = detail::EntryMember<Entry>();
    if constexpr (detail::VarEntry<std::decay_t<decltype(Entry)>>::hooked) {
      if (!initialState) {
        constexpr auto hook = detail::EntryHook<Entry>();
        using H = typename detail::HookOf<std::remove_const_t<decltype(hook)>>::Value;
        auto run = [&self](const V& value) { self.RunArrivalHook([&] { (self.*hook)(static_cast<H>(value)); }); };
        if constexpr (std::is_trivially_copyable_v<V>) {
          V value{};
          if (!NetValue<V>::Read(r, value)) return false;
          run(value);
        } else {
          V& value = detail::Scratch<V>();
          if (!NetValue<V>::Read(r, value)) return false;
          run(value);
        }
        return true;
      }
    }
    return NetValue<V>::Read(r, self.*member);
  }

  template <auto... Entries>
  void addGroup(size_t first) {
    static_assert(sizeof...(Entries) <= 64, "a class has at most 64 synchronised variables");
    using Index = std::index_sequence_for<decltype(Entries)...>;
    SyncVarGroup g;
    g.first = first;
    g.count = sizeof...(Entries);
    g.write = [](const NetworkBehaviour& b, NetWriter& w, uint64_t mask) {
      const T& self = static_cast<const T&>(b);
      [&]<size_t... I>(std::index_sequence<I...>) {
        ((mask & (uint64_t{1} << I) ? NetValue<ValueOf<Entries>>::Write(w, self.*detail::EntryMember<Entries>())
                                    : void()),
         ...);
      }(Index{});
    };
    g.check = [](NetReader& r, uint64_t mask) {
      return [&]<size_t... I>(std::index_sequence<I...>) {
        return ((!(mask & (uint64_t{1} << I)) || CheckNetValue<ValueOf<Entries>>(r)) && ...);
      }(Index{});
    };
    g.apply = [](NetworkBehaviour& b, NetReader& r, uint64_t mask, bool initialState) {
      T& self = static_cast<T&>(b);
      return [&]<size_t... I>(std::index_sequence<I...>) {
        return ((!(mask & (uint64_t{1} << I)) || applyVar<Entries>(self, r, initialState)) && ...);
      }(Index{});
    };
    table().groups.push_back(g);
  }

  template <auto Method, bool Targeted, class C, class... P>
  void addCall(NetCallKind kind, uint8_t channel, void (C::*)(P...)) {
    static_assert(std::is_base_of_v<NetworkBehaviour, T>, "networked calls belong to networked components");
    const std::string name(detail::MemberName<Method>());
    NetCallInfo c;
    c.name = name;
    c.kind = kind;
    c.channel = channel < kChannelCount ? channel : kReliableChannel;
    c.method = Method;
    c.invoke = [](NetworkBehaviour& b, NetReader& r, NetworkConnection* connection) {
      if constexpr (Targeted) return invokeTargeted<Method, C>(b, r, connection, static_cast<void (C::*)(P...)>(Method));
      else {
        std::tuple<detail::Arg<P>...> values;
        if (!detail::ReadArgs<P...>(r, values) || !r.Finished()) return false;
        T& self = static_cast<T&>(b);
        std::apply([&](auto&&... a) { (self.*Method)(std::move(a)...); }, std::move(values));
        return true;
      }
    };
    table().calls.push_back(std::move(c));
  }

  // A target RPC's arguments after the connection it arrived on.
  template <auto Method, class C, class... P>
  static bool invokeTargeted(NetworkBehaviour& b, NetReader& r, NetworkConnection* connection,
                             void (C::*)(NetworkConnection*, P...)) {
    std::tuple<detail::Arg<P>...> values;
    if (!detail::ReadArgs<P...>(r, values) || !r.Finished()) return false;
    T& self = static_cast<T&>(b);
    std::apply([&](auto&&... a) { (self.*Method)(connection, std::move(a)...); }, std::move(values));
    return true;
  }
};

}  // namespace norvo

// Registers a networked component type T (derived from Base); the body fills `type`, a
// NetTypeBuilder that adds synchronised variables and networked calls to the usual fields.
#define NORVO_NETWORK_COMPONENT(T, Base) NORVO_DESCRIBE_TYPE(T, Base, ::norvo::NetTypeBuilder<T>)
