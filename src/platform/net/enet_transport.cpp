#include "platform/net/enet_transport.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/log/log.h"

namespace norvo {

namespace {

// ENet's global set-up is process-wide; transports of several worlds share it.
class EnetLibrary {
 public:
  static bool Acquire() {
    std::lock_guard lock(mutex_);
    if (users_ == 0 && enet_initialize() != 0) return false;
    ++users_;
    return true;
  }
  static void Release() {
    std::lock_guard lock(mutex_);
    if (--users_ == 0) enet_deinitialize();
  }

 private:
  static inline std::mutex mutex_;
  static inline int users_ = 0;
};

ConnectionId IdOf(const ENetPeer* peer) {
  return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data));
}
void SetId(ENetPeer* peer, ConnectionId id) { peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }

using Clock = std::chrono::steady_clock;
using namespace enet_tuning;

// Both ends of a link to a connected peer use the game's timeouts.
void UseGameTimeouts(ENetPeer* peer) { enet_peer_timeout(peer, 0, kPeerTimeoutMs, kPeerTimeoutMs); }

// ENet doubles a reliable command's resend wait on every loss and keeps no upper bound; at heavy
// loss one message then stalls the ordered channel for many seconds. Every wait is capped here
// after each service call, the peer's next check moved up to the earliest capped one (ENet only
// looks at the oldest message's time otherwise).
void CapResendWaits(ENetHost* host) {
  for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer) {
    if (peer->state == ENET_PEER_STATE_DISCONNECTED) continue;
    for (ENetList* list : {&peer->outgoingCommands, &peer->sentReliableCommands})
      for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
        auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
        command->roundTripTimeout = std::min(command->roundTripTimeout, kMaxResendIntervalMs);
      }
    ENetList* sent = &peer->sentReliableCommands;
    for (ENetListIterator it = enet_list_begin(sent); it != enet_list_end(sent); it = enet_list_next(it)) {
      const auto* command = reinterpret_cast<const ENetOutgoingCommand*>(it);
      const enet_uint32 due = command->sentTime + command->roundTripTimeout;
      if (ENET_TIME_LESS(due, peer->nextTimeout)) peer->nextTimeout = due;
    }
  }
}

bool AnyPeerOpen(const ENetHost* host) {
  for (const ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer)
    if (peer->state != ENET_PEER_STATE_DISCONNECTED) return true;
  return false;
}

bool Resolve(const TransportSettings& settings, bool listening, ENetAddress& out) {
  out.port = settings.port;
  if (listening && (settings.address.empty() || settings.address == "0.0.0.0")) {
    out.host = ENET_HOST_ANY;
    return true;
  }
  return enet_address_set_host(&out, settings.address.c_str()) == 0;
}

// Addresses that send junk: counted a second at a time, and dropped unread for a while once
// they pass the limit. Kept small: the oldest go when there are too many.
class JunkFilter {
 public:
  static uint64_t KeyOf(enet_uint32 host, enet_uint16 port) { return (uint64_t{host} << 16) | port; }
  bool Dropped(uint64_t key, Clock::time_point now) const {
    auto it = sources_.find(key);
    return it != sources_.end() && now < it->second.droppedUntil;
  }
  // One more junk datagram from `key`; true when the address is dropped from now on.
  bool Count(uint64_t key, Clock::time_point now) {
    if (sources_.size() > kMaxSources && !sources_.count(key)) Forget(now);
    Source& source = sources_[key];
    if (now - source.windowStart >= std::chrono::seconds(1)) {
      source.windowStart = now;
      source.count = 0;
    }
    if (++source.count <= kJunkPerSecond) return false;
    const bool fresh = now >= source.droppedUntil;
    source.droppedUntil = now + kJunkDroppedFor;
    if (fresh) Log::Warning("Dropping everything from an address that sends only junk, for a while");
    return true;
  }

 private:
  struct Source {
    Clock::time_point windowStart;
    int count = 0;
    Clock::time_point droppedUntil;
  };
  static constexpr size_t kMaxSources = 4096;
  void Forget(Clock::time_point now) {
    std::erase_if(sources_, [&](const auto& entry) {
      return now >= entry.second.droppedUntil && now - entry.second.windowStart >= std::chrono::seconds(1);
    });
    if (sources_.size() > kMaxSources) sources_.clear();
  }
  std::unordered_map<uint64_t, Source> sources_;
};

class EnetTransport final : public Transport {
 public:
  EnetTransport() : initialised_(EnetLibrary::Acquire()) {
    if (!initialised_) Log::Error("Could not initialise ENet");
  }
  ~EnetTransport() override {
    Shutdown();
    if (initialised_) EnetLibrary::Release();
  }

  bool Listen(const TransportSettings& settings) override {
    if (!initialised_ || host_) return false;
    ENetAddress address;
    if (!Resolve(settings, true, address)) {
      Log::Warning("Cannot listen on unknown address " + settings.address);
      return false;
    }
    if (!CreateHost(&address, settings)) {
      Log::Warning("Cannot listen on " + settings.address + ":" + std::to_string(settings.port));
      return false;
    }
    ENetAddress bound;
    port_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : settings.port;
    return true;
  }

  ConnectionId Connect(const TransportSettings& settings) override {
    if (!initialised_) return 0;
    ENetAddress address;
    if (!Resolve(settings, false, address)) {
      Log::Warning("Cannot connect to unknown address " + settings.address);
      return 0;
    }
    if (!host_ && !CreateHost(nullptr, settings)) return 0;
    ENetPeer* peer = enet_host_connect(host_, &address, kChannelCount, kProtocolVersion);
    if (!peer) return 0;
    // ENet retries a connect until its peer timeout; bound that by the setting.
    enet_peer_timeout(peer, 0, settings.connectTimeoutMs, settings.connectTimeoutMs);
    peer->roundTripTime = kInitialRoundTripMs;
    peer->roundTripTimeVariance = 0;
    const ConnectionId id = nextId_++;
    SetId(peer, id);
    peers_[id] = peer;
    return id;
  }

  bool Send(ConnectionId connection, uint8_t channel, std::span<const uint8_t> bytes) override {
    auto it = peers_.find(connection);
    if (it == peers_.end() || channel >= kChannelCount || bytes.size() > maxMessageBytes_) return false;
    // ENet's default for a packet without flags on a channel is unreliable and sequenced.
    const enet_uint32 flags = channel == kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet) return false;
    if (enet_peer_send(it->second, channel, packet) != 0) {
      enet_packet_destroy(packet);
      return false;
    }
    counters_.countOut(channel, bytes.size());
    return true;
  }

  void Disconnect(ConnectionId connection) override {
    auto it = peers_.find(connection);
    if (it == peers_.end()) return;
    // After what is queued; the peer forgets its id so ENet's later event for it is ignored.
    enet_peer_disconnect_later(it->second, 0);
    SetId(it->second, 0);
    peers_.erase(it);
    local_.push_back(TransportEvent{TransportEvent::Type::Disconnected, connection, 0, {}});
  }

  bool Poll(TransportEvent& out) override {
    if (local_.empty() && host_) Service();
    if (local_.empty()) {
      roundStarted_ = false;  // the caller has seen everything: the next Poll() begins a new frame
      return false;
    }
    out = std::move(local_.front());
    local_.pop_front();
    return true;
  }

  void Flush() override {
    if (!host_) return;
    enet_host_flush(host_);
    TakeWireCounters();
  }

  void Shutdown() override {
    if (!host_) return;
    // Whatever is still unacknowledged goes out first, then the disconnect; a host destroyed at
    // once would lose both on any lossy link.
    for (auto& [id, peer] : peers_) enet_peer_disconnect_later(peer, 0);
    peers_.clear();
    local_.clear();
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(stopFlushMs_);
    while (AnyPeerOpen(host_) && Clock::now() < deadline) {
      ENetEvent ev;
      const int got = enet_host_service(host_, &ev, 5);
      CapResendWaits(host_);
      if (got > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
    for (ENetPeer* peer = host_->peers; peer < host_->peers + host_->peerCount; ++peer)
      if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    TakeWireCounters();
    {
      std::lock_guard lock(hostsMutex_);
      hosts_.erase(host_);
    }
    enet_host_destroy(host_);
    host_ = nullptr;
    waiting_.clear();
    roundStarted_ = false;
    port_ = 0;
  }

  uint16_t port() const override { return port_; }
  TransportCounters counters() const override { return counters_; }

 private:
  bool CreateHost(const ENetAddress* address, const TransportSettings& settings) {
    const size_t peers = settings.maxConnections > 0 ? static_cast<size_t>(settings.maxConnections) : 1;
    host_ = enet_host_create(address, peers, kChannelCount, 0, 0);
    maxMessageBytes_ = settings.maxMessageBytes;
    stopFlushMs_ = settings.stopFlushMs;
    if (!host_) return false;
    // A message above the limit is refused at its first fragment, before ENet reserves room to
    // reassemble it (its own default is 32 MiB per message and per peer).
    host_->maximumPacketSize = maxMessageBytes_;
    host_->maximumWaitingData = std::max(kMaxWaitingBytesPerPeer, 2 * maxMessageBytes_);
    enet_socket_set_option(host_->socket, ENET_SOCKOPT_RCVBUF, kReceiveBufferBytes);
    host_->intercept = &EnetTransport::Intercept;
    std::lock_guard lock(hostsMutex_);
    hosts_[host_] = this;
    return true;
  }

  // ENet hands every datagram it read here first: one from a dropped address goes unread, and
  // one from an address with no peer counts as junk (a joining client sends only a few).
  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent* /*event*/) {
    EnetTransport* self = nullptr;
    {
      std::lock_guard lock(hostsMutex_);
      auto it = hosts_.find(host);
      if (it == hosts_.end()) return 0;
      self = it->second;
    }
    const uint64_t key = JunkFilter::KeyOf(host->receivedAddress.host, host->receivedAddress.port);
    const Clock::time_point now = Clock::now();
    if (self->junk_.Dropped(key, now)) return 1;
    if (self->KnownAddress(host->receivedAddress)) return 0;
    return self->junk_.Count(key, now) ? 1 : 0;
  }

  bool KnownAddress(const ENetAddress& address) const {
    for (const ENetPeer* peer = host_->peers; peer < host_->peers + host_->peerCount; ++peer)
      if (peer->state != ENET_PEER_STATE_DISCONNECTED && peer->address.host == address.host &&
          peer->address.port == address.port)
        return true;
    return false;
  }

  // Datagrams ENet cannot read (above its buffer) and everything from a dropped address leave the
  // socket here, one cheap call each, before ENet is asked to read; the first that ENet can use
  // stays for it.
  void DrainJunk() {
    const Clock::time_point now = Clock::now();
    for (;;) {
      uint8_t probe[1];
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t size = recvfrom(host_->socket, probe, sizeof probe, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&from), &length);
      if (size < 0) return;
      const uint64_t key = JunkFilter::KeyOf(from.sin_addr.s_addr, ntohs(from.sin_port));
      const bool unreadable = size > ENET_PROTOCOL_MAXIMUM_MTU;
      if (!unreadable && !junk_.Dropped(key, now)) return;
      recv(host_->socket, probe, sizeof probe, MSG_DONTWAIT);
      if (unreadable) {
        junk_.Count(key, now);
        NoteUnreadable();
      }
    }
  }

  // Incoming connections from `host` that have delivered nothing yet.
  size_t WaitingFrom(enet_uint32 host) const {
    size_t n = 0;
    for (ConnectionId id : waiting_)
      if (auto it = peers_.find(id); it != peers_.end() && it->second->address.host == host) ++n;
    return n;
  }

  // Services the socket until an event is ready, nothing is left, or this frame's budget is spent.
  void Service() {
    const Clock::time_point now = Clock::now();
    if (!roundStarted_) {
      roundStarted_ = true;
      roundStart_ = now;
    }
    while (local_.empty() && Clock::now() - roundStart_ < kServiceBudget) {
      DrainJunk();
      ENetEvent ev;
      const int got = enet_host_service(host_, &ev, 0);
      TakeWireCounters();
      CapResendWaits(host_);
      if (got < 0) {
        // ENet fails the whole call on a datagram it cannot read (one above its 4 KiB buffer):
        // that datagram is gone from the socket, so servicing simply goes on.
        NoteUnreadable();
        continue;
      }
      if (got == 0) break;
      Translate(ev);
    }
  }

  // A flood of unreadable datagrams gets one log line a second, not one per datagram.
  void NoteUnreadable() {
    ++unreadable_;
    const Clock::time_point now = Clock::now();
    if (now - lastUnreadableLog_ < std::chrono::seconds(1)) return;
    Log::Warning("Dropped " + std::to_string(unreadable_) + " incoming datagrams ENet could not read");
    unreadable_ = 0;
    lastUnreadableLog_ = now;
  }

  void NoteTurnedAway() {
    ++turnedAway_;
    const Clock::time_point now = Clock::now();
    if (now - lastTurnedAwayLog_ < std::chrono::seconds(1)) return;
    Log::Warning("Turned away " + std::to_string(turnedAway_) +
                 " connections from an address that has enough waiting to join");
    turnedAway_ = 0;
    lastTurnedAwayLog_ = now;
  }

  // ENet keeps 32-bit totals; move them into our 64-bit ones before they can wrap.
  void TakeWireCounters() {
    counters_.bytesOut += host_->totalSentData;
    counters_.bytesIn += host_->totalReceivedData;
    host_->totalSentData = 0;
    host_->totalReceivedData = 0;
  }

  void Translate(ENetEvent& ev) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        ConnectionId id = IdOf(ev.peer);
        if (id == 0) {  // someone connected to us
          if (ev.data != kProtocolVersion) {
            Log::Warning("Refused a connection speaking protocol version " + std::to_string(ev.data) +
                         "; this server speaks " + std::to_string(kProtocolVersion));
            enet_peer_disconnect_now(ev.peer, kProtocolVersion);
            return;
          }
          if (WaitingFrom(ev.peer->address.host) >= kWaitingPerAddress) {
            NoteTurnedAway();
            enet_peer_disconnect_now(ev.peer, 0);
            return;
          }
          id = nextId_++;
          SetId(ev.peer, id);
          peers_[id] = ev.peer;
          waiting_.insert(id);
        }
        UseGameTimeouts(ev.peer);
        local_.push_back(TransportEvent{TransportEvent::Type::Connected, id, 0, {}});
        return;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const ConnectionId id = IdOf(ev.peer);
        if (id == 0) return;  // one we closed ourselves and already reported
        if (ev.data != 0 && ev.data != kProtocolVersion)
          Log::Warning("The server refused this game: it speaks protocol version " + std::to_string(ev.data) +
                       ", this game " + std::to_string(kProtocolVersion));
        peers_.erase(id);
        waiting_.erase(id);
        SetId(ev.peer, 0);
        local_.push_back(TransportEvent{TransportEvent::Type::Disconnected, id, 0, {}});
        return;
      }
      case ENET_EVENT_TYPE_RECEIVE: {
        const ConnectionId id = IdOf(ev.peer);
        ENetPacket* packet = ev.packet;
        if (id != 0 && ev.channelID < kChannelCount && packet->dataLength <= maxMessageBytes_) {
          waiting_.erase(id);
          counters_.countIn(ev.channelID, packet->dataLength);
          local_.push_back(TransportEvent{TransportEvent::Type::Data, id, ev.channelID,
                                          std::vector<uint8_t>(packet->data, packet->data + packet->dataLength)});
        } else if (id != 0) {
          Log::Warning("Dropped a message of " + std::to_string(packet->dataLength) + " bytes on channel " +
                       std::to_string(ev.channelID) + " from connection " + std::to_string(id));
        }
        enet_packet_destroy(packet);
        return;
      }
      case ENET_EVENT_TYPE_NONE:
        return;
    }
  }

  const bool initialised_;
  ENetHost* host_ = nullptr;
  uint16_t port_ = 0;
  size_t maxMessageBytes_ = kMaxMessageBytes;
  uint32_t stopFlushMs_ = TransportSettings{}.stopFlushMs;
  bool roundStarted_ = false;
  Clock::time_point roundStart_;
  uint64_t unreadable_ = 0;
  Clock::time_point lastUnreadableLog_;
  ConnectionId nextId_ = 1;
  uint64_t turnedAway_ = 0;
  Clock::time_point lastTurnedAwayLog_;
  std::unordered_map<ConnectionId, ENetPeer*> peers_;
  std::unordered_set<ConnectionId> waiting_;  // incoming, nothing delivered yet
  std::deque<TransportEvent> local_;  // events ready for Poll()
  TransportCounters counters_;
  JunkFilter junk_;
  // Which transport a host's intercept call belongs to.
  static inline std::mutex hostsMutex_;
  static inline std::unordered_map<const ENetHost*, EnetTransport*> hosts_;
};

}  // namespace

std::unique_ptr<Transport> CreateEnetTransport() { return std::make_unique<EnetTransport>(); }

}  // namespace norvo
