#include "platform/replication/network_behaviour.h"

#include "platform/engine/world.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(NetworkBehaviour, Component) { type.abstract(); }

namespace detail {
// The member pointer travels in a std::any because its type differs per member; `same` knows the
// type and compares. An unregistered class and an unregistered member both give nullptr, which
// SyncVarUseProblem turns into its message.
const SyncVarInfo* FindVarOf(std::type_index declaring, const std::any& member,
                             bool (*same)(const std::any&, const std::any&)) {
  const TypeInfo* type = TypeRegistry::Instance().find(declaring);
  return type ? FindSyncVar(*type, member, same) : nullptr;
}

const NetCallInfo* FindCallOf(std::type_index declaring, const std::any& method,
                              bool (*same)(const std::any&, const std::any&)) {
  const TypeInfo* type = TypeRegistry::Instance().find(declaring);
  return type ? FindNetCall(*type, method, same) : nullptr;
}
}  // namespace detail

NetworkIdentity* NetworkBehaviour::identity() const {
  // A failed lookup is remembered too, so an object without an identity is not searched again
  // until one wakes and clears the flag.
  if (!*identityKnown_) {
    *identity_ = Ref<NetworkIdentity>(GetComponent<NetworkIdentity>());
    *identityKnown_ = true;
  }
  return identity_->get();
}

namespace {
// What the object's identity says, or `none` on an object without one.
template <class R>
R ask(const NetworkIdentity* id, R (NetworkIdentity::*what)() const, R none) {
  return id ? (id->*what)() : none;
}
}  // namespace

bool NetworkBehaviour::isServer() const { return ask(identity(), &NetworkIdentity::isServer, false); }
bool NetworkBehaviour::isClient() const { return ask(identity(), &NetworkIdentity::isClient, false); }
bool NetworkBehaviour::isLocalPlayer() const { return ask(identity(), &NetworkIdentity::isLocalPlayer, false); }
bool NetworkBehaviour::hasAuthority() const { return ask(identity(), &NetworkIdentity::hasAuthority, false); }
NetId NetworkBehaviour::netId() const { return ask<NetId>(identity(), &NetworkIdentity::netId, 0); }
NetworkConnection* NetworkBehaviour::connectionToClient() const {
  return ask<NetworkConnection*>(identity(), &NetworkIdentity::connectionToClient, nullptr);
}
NetworkConnection* NetworkBehaviour::connectionToServer() const {
  return ask<NetworkConnection*>(identity(), &NetworkIdentity::connectionToServer, nullptr);
}

uint32_t NetworkBehaviour::componentIndex() const {
  if (auto* id = identity()) {
    const auto& list = id->behaviours();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == this) return static_cast<uint32_t>(i);
  }
  return 0;
}

const NetClassTable& NetworkBehaviour::netTable() const {
  if (!*netTable_) *netTable_ = &NetTable(type());
  return **netTable_;
}

void NetworkBehaviour::OnSerialize(NetWriter& w, bool initialState) {
  const NetClassTable& table = netTable();
  uint64_t mask = ~uint64_t{0};
  if (!initialState) {
    mask = *dirtyBits_ & table.allBits;
    w.WritePackedUInt64(mask);
  }
  for (const auto& c : table.codecs)
    if (mask & c.groupBits) c.group->write(*this, w, mask >> c.shift);
}

namespace {
// The dirty mask a block starts with, or every variable for a whole state; 0 with `ok` false when
// the mask is malformed or names a variable the class does not have.
NORVO_WIRE_INLINE uint64_t blockMask(const NetClassTable& table, NetReader& r, bool initialState, bool& ok) {
  ok = true;
  if (initialState) return ~uint64_t{0};
  uint64_t mask = 0;
  ok = r.ReadPackedUInt64(mask) && !(mask & ~table.allBits);
  return ok ? mask : 0;
}
}  // namespace

void NetworkBehaviour::OnDeserialize(NetReader& r, bool initialState) {
  const NetClassTable& table = netTable();
  bool ok;
  const uint64_t mask = blockMask(table, r, initialState, ok);
  for (const auto& c : table.codecs)
    if (ok && (mask & c.groupBits)) ok = c.group->apply(*this, r, mask >> c.shift, initialState);
}

bool NetworkBehaviour::CheckState(NetReader& r, bool initialState) {
  const NetClassTable& table = netTable();
  bool ok;
  const uint64_t mask = blockMask(table, r, initialState, ok);
  for (const auto& c : table.codecs)
    if (ok && (mask & c.groupBits)) ok = c.group->check(r, mask >> c.shift);
  return ok;
}

// Where this is false, SetSyncVar stores the value and marks it dirty without running the hook.
bool NetworkBehaviour::hooksRunInSetter() const {
  const NetworkPeer* peer = world().findService<NetworkPeer>();
  return peer && peer->isHost();
}

NetWriter* NetworkBehaviour::beginCall(const NetCallInfo* info) {
  Logger& log = world().log();
  NetworkPeer* peer = world().findService<NetworkPeer>();
  if (info->kind == NetCallKind::Cmd) {
    if (!hasAuthority()) {
      log.Warning("Trying to send command for object without authority.");
      return nullptr;
    }
    NetworkConnection* conn = peer ? peer->clientConnection() : nullptr;
    if (!conn || !conn->isReady) {
      log.Error("Command " + info->name + " needs a ready client connection");
      return nullptr;
    }
  } else if (!isServer()) {
    log.Warning("RPC " + info->name + " called on a machine that is not its server.");
    return nullptr;
  }
  // The writer belongs to the peer and may hold an earlier call's arguments, hence the Clear.
  // Finish one call with endCall before beginning another.
  NetWriter& w = peer->callWriter();
  w.Clear();
  return &w;
}

void NetworkBehaviour::endCall(const NetCallInfo& info, NetworkConnection* target) {
  if (NetworkPeer* peer = world().findService<NetworkPeer>()) peer->sendCall(*this, info, target);
}

}  // namespace norvo
