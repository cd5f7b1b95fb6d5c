#pragma once
// Base of every networked component: it lives on an object with a NetworkIdentity and knows
// whether this machine is its server, a client, its owner. Its synchronised variables and calls
// are registered with NORVO_NETWORK_COMPONENT (net_types.h); this class provides what the game's
// code calls:
//
//   SetSyncVar<&DamageManager::HP>(hp);                  // the setter: hook on the host, dirty bit
//   Command<&DamageManager::CmdRespawn>(team, spawner);  // owner -> server (at once on the server)
//   Rpc<&DamageManager::RpcODead>(killer, me, "Kill");   // server -> every ready client
//   TargetRpc<&PlayerConnector::TargetSpawned>(conn);    // server -> one client
//
// A plain assignment (`HP = hp`) changes the value on this machine only.
//
// Serialising defaults to the registered variables: the whole state in declaration order, or
// the packed dirty mask followed by the dirty values.
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/engine/component.h"
#include "platform/replication/net_types.h"

namespace norvo {

class NetworkIdentity;
class NetworkConnection;
class NetworkPeer;

namespace detail {
const SyncVarInfo* FindVarOf(std::type_index declaring, const std::any& member,
                             bool (*same)(const std::any&, const std::any&));
const NetCallInfo* FindCallOf(std::type_index declaring, const std::any& method,
                              bool (*same)(const std::any&, const std::any&));

template <auto Member>
const SyncVarInfo* SyncVarOf() {
  using C = typename MemberOf<decltype(Member)>::Class;
  return FindVarOf(typeid(C), std::any(Member), &SameMember<decltype(Member)>);
}
template <auto Method>
const NetCallInfo* NetCallOf() {
  using C = typename MemberOf<decltype(Method)>::Class;
  return FindCallOf(typeid(C), std::any(Method), &SameMember<decltype(Method)>);
}

template <auto Member>
std::string SyncVarUseProblem() {
  if (SyncVarOf<Member>()) return {};
  const std::string name = RegisteredName<typename MemberOf<decltype(Member)>::Class>();
  return "SetSyncVar on " + name + "::" + std::string(MemberName<Member>()) +
         ", which is not registered as a synchronised variable of " + name;
}

template <auto Method, NetCallKind Kind>
std::string NetCallUseProblem() {
  const NetCallInfo* call = NetCallOf<Method>();
  if (call && call->kind == Kind) return {};
  const std::string name = RegisteredName<typename MemberOf<decltype(Method)>::Class>();
  return std::string(NetCallKindWord(Kind)) + " " + name + "::" + std::string(MemberName<Method>()) +
         " is called, but it is not registered as one";
}

template <class C, class... P, class... A>
void WriteArgs(NetWriter& w, void (C::*)(P...), A&&... args) {
  static_assert(sizeof...(P) == sizeof...(A), "a networked call takes every one of its arguments");
  (NetValue<Arg<P>>::Write(w, static_cast<Arg<P>>(std::forward<A>(args))), ...);
}
template <class C, class... P, class... A>
void WriteTargetArgs(NetWriter& w, void (C::*)(NetworkConnection*, P...), A&&... args) {
  static_assert(sizeof...(P) == sizeof...(A), "a networked call takes every one of its arguments");
  (NetValue<Arg<P>>::Write(w, static_cast<Arg<P>>(std::forward<A>(args))), ...);
}
}  // namespace detail

class NetworkBehaviour : public Component {
 public:
  // These read the object's identity, found once and kept.
  bool isServer() const;       // this machine is the server and the object is spawned
  bool isClient() const;       // the object exists on this machine's client (host included)
  bool isLocalPlayer() const;  // the local client's player object
  bool hasAuthority() const;   // this machine may drive it: its owner, or the server when unowned
  NetId netId() const;
  NetworkIdentity* identity() const;
  NetworkConnection* connectionToClient() const;  // server side: the owner's connection
  NetworkConnection* connectionToServer() const;  // client side
  // Index among the object's networked components: what calls and state blocks carry.
  uint32_t componentIndex() const;

  // Called by the layer, in this order for a new object: OnStartServer (server), OnStartClient
  // (clients and host), OnStartAuthority (owner), OnStartLocalPlayer (local player).
  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStartAuthority() {}
  virtual void OnStopAuthority() {}
  virtual void OnStartLocalPlayer() {}
  // The object is being destroyed on the network (on every machine that has it).
  virtual void OnNetworkDestroy() {}

  // The whole state (`initialState`) or the dirty mask and dirty values; defaults from the
  // registered variables. A class that overrides OnDeserialize overrides CheckState too.
  virtual void OnSerialize(NetWriter& w, bool initialState);
  virtual void OnDeserialize(NetReader& r, bool initialState);
  // Reads without applying: true when OnDeserialize would accept these bytes.
  virtual bool CheckState(NetReader& r, bool initialState);

  // The class's network table, looked up once per instance: every state update and call reads it.
  const NetClassTable& netTable() const;

  uint64_t syncVarDirtyBits() const { return *dirtyBits_; }
  void SetDirtyBit(uint64_t bits) { *dirtyBits_ |= bits; }
  void ClearAllDirtyBits() { *dirtyBits_ = 0; }

  // The synchronised setter: on the host the change hook runs first (guarded against
  // re-entry, so a hook may call the setter), then the value is stored and its dirty bit marked
  // if it changed. The member must be registered as a synchronised variable (checked at start).
  template <auto Member, class V>
  void SetSyncVar(V&& value) {
    using C = typename detail::MemberOf<decltype(Member)>::Class;
    using T = typename detail::MemberOf<decltype(Member)>::Value;
    (void)detail::UseRecord<&detail::SyncVarUseProblem<Member>>::recorded;
    static const SyncVarInfo* info = detail::SyncVarOf<Member>();
    T v = static_cast<T>(std::forward<V>(value));
    if (info->hook && !*hookGuard_ && hooksRunInSetter()) {
      *hookGuard_ = true;
      info->hook(*this, &v);
      *hookGuard_ = false;
    }
    C& self = static_cast<C&>(*this);
    if (self.*Member == v) return;
    self.*Member = std::move(v);
    SetDirtyBit(info->bit);
  }

  // Runs `hook` for a value that arrived in a state update. A machine that applies state is never
  // one whose setter runs hooks, so the setter the hook calls is spared asking.
  template <class Hook>
  void RunArrivalHook(Hook&& hook) {
    *hookGuard_ = true;
    hook();
    *hookGuard_ = false;
  }

  template <auto Method, class... A>
  void Command(A&&... args) {
    using C = typename detail::MemberOf<decltype(Method)>::Class;
    C& self = static_cast<C&>(*this);
    if (isServer()) {
      (self.*Method)(std::forward<A>(args)...);
      return;
    }
    NetWriter* w = beginCall(callInfo<Method, NetCallKind::Cmd>());
    if (!w) return;
    detail::WriteArgs(*w, Method, std::forward<A>(args)...);
    endCall(*callInfo<Method, NetCallKind::Cmd>(), nullptr);
  }

  template <auto Method, class... A>
  void Rpc(A&&... args) {
    NetWriter* w = beginCall(callInfo<Method, NetCallKind::Rpc>());
    if (!w) return;
    detail::WriteArgs(*w, Method, std::forward<A>(args)...);
    endCall(*callInfo<Method, NetCallKind::Rpc>(), nullptr);
  }

  template <auto Method, class... A>
  void TargetRpc(NetworkConnection* target, A&&... args) {
    NetWriter* w = beginCall(callInfo<Method, NetCallKind::TargetRpc>());
    if (!w) return;
    detail::WriteTargetArgs(*w, Method, std::forward<A>(args)...);
    endCall(*callInfo<Method, NetCallKind::TargetRpc>(), target);
  }

 private:
  // The registered call of Method; its registration as a call of Kind is checked at start.
  template <auto Method, NetCallKind Kind>
  static const NetCallInfo* callInfo() {
    (void)detail::UseRecord<&detail::NetCallUseProblem<Method, Kind>>::recorded;
    static const NetCallInfo* info = detail::NetCallOf<Method>();
    return info;
  }
  bool hooksRunInSetter() const;
  // The argument writer of a call that may be sent, or nullptr (with the log line) when it may
  // not: a command without authority, an RPC off the server.
  NetWriter* beginCall(const NetCallInfo* info);
  void endCall(const NetCallInfo& info, NetworkConnection* target);

  friend class NetworkIdentity;
  PerInstance<uint64_t> dirtyBits_;
  PerInstance<bool> hookGuard_;
  // The identity on this object once looked up; an identity that wakes makes it look again.
  mutable PerInstance<Ref<NetworkIdentity>> identity_;
  mutable PerInstance<bool> identityKnown_;
  mutable PerInstance<const NetClassTable*> netTable_;
};

}  // namespace norvo
