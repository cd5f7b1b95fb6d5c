/*
 * Simulates a network by moving packets between per-transport inboxes sorted by arrival time.
 * Sending works out an arrival time from the hub's clock and files the packet with the receiver at
 * once; the receiver acts on it only when its own Poll() finds that time reached. Poll() turns due
 * packets into connection state and queued events, and handling one packet may post an answer. A
 * connection is two records, one per side with its own id, so a reply is addressed by the other
 * side's id. Clock, random state, endpoints and listeners are shared through the hub.
 */
#include "platform/net/in_process_transport.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>

namespace norvo {

namespace {

enum class PacketKind { ConnectRequest, Accept, Refuse, Data, Disconnect };

struct Packet {
  PacketKind kind = PacketKind::Data;
  uint32_t fromEndpoint = 0;
  ConnectionId from = 0;  // the sender's id of the connection
  ConnectionId to = 0;    // the receiver's id (unknown, so 0, for a ConnectRequest)
  uint8_t channel = 0;
  uint64_t sequence = 0;  // channel 1 only
  std::vector<uint8_t> data;
};

class InProcessTransport;

}  // namespace

struct InProcessHub::Impl {
  LinkConditions conditions;
  double now = 0;
  uint64_t rngState;
  uint64_t nextOrder = 0;  // ties between equal arrival times go in sending order
  uint32_t nextEndpoint = 1;
  uint16_t nextFreePort = 40000;
  // Not owned: each transport enters itself when constructed and leaves when destroyed, which is
  // how Post() knows a receiver is gone.
  std::unordered_map<uint32_t, InProcessTransport*> endpoints;
  std::map<uint16_t, uint32_t> listeners;  // port -> endpoint

  explicit Impl(uint64_t seed) : rngState(seed) {}

  // splitmix64: the same numbers on every platform, unlike the standard distributions.
  double Random01() {
    uint64_t z = (rngState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 53 bits, as many as a double holds exactly, so the result is in [0, 1). A
    // chance of 0 therefore never hits in a `Random01() < chance` test, and a chance of 1 always
    // does.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
  }
  // Draws a number even when jitter is 0, so changing the jitter does not shift the random numbers
  // that follow.
  double Delay() { return conditions.latency + conditions.jitter * Random01(); }
  void Post(uint32_t endpoint, double due, Packet packet);
};

namespace {

class InProcessTransport final : public Transport {
 public:
  InProcessTransport(InProcessHub::Impl& hub, uint32_t id) : hub_(hub), id_(id) { hub_.endpoints[id_] = this; }
  ~InProcessTransport() override {
    Shutdown();
    hub_.endpoints.erase(id_);
  }

  bool Listen(const TransportSettings& settings) override {
    if (port_ != 0) return false;
    uint16_t port = settings.port;
    // Port 0 asks for a free one: if 40000 and 40001 are taken on the first search, the result is
    // 40002, which port() then reports.
    if (port == 0) {
      while (hub_.listeners.count(hub_.nextFreePort)) ++hub_.nextFreePort;
      port = hub_.nextFreePort++;
    }
    if (hub_.listeners.count(port)) return false;
    hub_.listeners[port] = id_;
    port_ = port;
    maxConnections_ = settings.maxConnections;
    maxMessageBytes_ = settings.maxMessageBytes;
    return true;
  }

  // Returns an id at once; the outcome comes later from Poll() as Connected or Disconnected. Until
  // then the record is not connected and Send() fails.
  ConnectionId Connect(const TransportSettings& settings) override {
    maxMessageBytes_ = settings.maxMessageBytes;
    const ConnectionId id = nextConnection_++;
    connections_[id] = Connection{};
    auto listener = hub_.listeners.find(settings.port);
    Packet p;
    p.from = id;
    p.fromEndpoint = id_;
    if (listener == hub_.listeners.end()) {
      // Nobody is there: the attempt fails after the time an answer would have taken.
      p.kind = PacketKind::Refuse;
      // Addressed to this side's own id, so that Receive() finds the record, removes it and
      // reports Disconnected.
      p.to = id;
      // The refusal is posted directly, past SendPacket(), so the request that would have gone out
      // is counted here.
      CountOut(0);
      hub_.Post(id_, hub_.now + hub_.Delay() + hub_.Delay(), std::move(p));
    } else {
      p.kind = PacketKind::ConnectRequest;
      SendPacket(listener->second, hub_.now + hub_.Delay(), std::move(p));
    }
    return id;
  }

  bool Send(ConnectionId connection, uint8_t channel, std::span<const uint8_t> bytes) override {
    auto it = connections_.find(connection);
    if (it == connections_.end() || !it->second.connected || channel >= kChannelCount ||
        bytes.size() > maxMessageBytes_) {
      return false;
    }
    Connection& c = it->second;
    Packet p;
    p.kind = PacketKind::Data;
    p.from = connection;
    p.to = c.remoteId;
    p.channel = channel;
    p.data.assign(bytes.begin(), bytes.end());
    counters_.countOut(channel, bytes.size());
    double due = hub_.now + hub_.Delay();
    if (channel == kReliableChannel) {
      // Reliable and ordered: never arrives before an earlier reliable message of this connection.
      due = std::max(due, c.lastReliableDue);
      // If one message is due at 1.10 and the next draws 1.07, the second is moved to 1.10 as
      // well; the hub's order number then keeps them in sending order.
      c.lastReliableDue = due;
    } else {
      // Numbered before the loss test, so a lost message leaves a gap. The receiver accepts any
      // higher number, so gaps do no harm.
      p.sequence = c.nextSequence++;
      if (hub_.Random01() < hub_.conditions.loss) {
        CountOut(bytes.size());  // it left, it just never arrives
        return true;
      }
      // With latency 0.05 and a reorder delay of 0.05, a held message lands after 0.10 s. One sent
      // 0.02 s later lands at 0.07 and overtakes it.
      if (hub_.Random01() < hub_.conditions.reorder) due += hub_.conditions.reorderDelay;
    }
    SendPacket(c.remoteEndpoint, due, std::move(p));
    return true;
  }

  void Disconnect(ConnectionId connection) override {
    auto it = connections_.find(connection);
    if (it == connections_.end()) return;
    SendDisconnect(connection, it->second);
    // With the record gone, a Disconnect arriving from the other side finds nothing, so the caller
    // sees one Disconnected event and not two.
    connections_.erase(it);
    Emit(TransportEvent::Type::Disconnected, connection);
  }

  bool Poll(TransportEvent& out) override {
    // Stops as soon as one packet has produced an event. Some produce none, such as a refused
    // request or an overtaken message, so the loop goes on past them.
    while (ready_.empty() && !inbox_.empty() && inbox_.begin()->first.first <= hub_.now) {
      Packet p = std::move(inbox_.begin()->second);
      inbox_.erase(inbox_.begin());
      Receive(std::move(p));
    }
    if (ready_.empty()) return false;
    out = std::move(ready_.front());
    ready_.pop_front();
    return true;
  }

  void Flush() override {}  // packets leave at Send(); the hub's clock decides when they land

  // Emits no events for the closed connections, and drops those not yet polled.
  void Shutdown() override {
    for (auto& [id, c] : connections_) SendDisconnect(id, c);
    // Whoever is still waiting on us for an answer must not wait forever.
    for (auto& [key, p] : inbox_) {
      if (p.kind == PacketKind::ConnectRequest) {
        Reply(p, PacketKind::Refuse);
      } else if (p.kind == PacketKind::Accept) {
        // The peer that sent this Accept already counts the connection as open, so it needs a
        // Disconnect and not a refusal.
        Reply(p, PacketKind::Disconnect);
      }
    }
    connections_.clear();
    inbox_.clear();
    ready_.clear();
    if (port_ != 0) hub_.listeners.erase(port_);
    port_ = 0;
  }

  uint16_t port() const override { return port_; }
  TransportCounters counters() const override { return counters_; }

  void Deliver(double due, Packet packet) {
    // The order number makes every key unique; without it emplace() would discard a packet whose
    // arrival time is already in the map.
    inbox_.emplace(std::make_pair(due, hub_.nextOrder++), std::move(packet));
  }

 private:
  struct Connection {
    uint32_t remoteEndpoint = 0;
    ConnectionId remoteId = 0;  // 0 until the other side has answered
    bool connected = false;
    double lastReliableDue = 0;
    // Starts one above lastSequenceIn, so the first unreliable message passes the receiver's
    // check.
    uint64_t nextSequence = 1;
    uint64_t lastSequenceIn = 0;
  };

  // A payload of 100 bytes counts as 108, and a packet without payload as 8.
  void CountOut(size_t payload) { counters_.bytesOut += payload + InProcessHub::kSimulatedHeaderBytes; }

  void SendPacket(uint32_t endpoint, double due, Packet p) {
    CountOut(p.data.size());
    p.fromEndpoint = id_;
    hub_.Post(endpoint, due, std::move(p));
  }

  // Answers a packet of a connection this side does not keep (a refused request, a late accept).
  void Reply(const Packet& to, PacketKind kind) {
    Packet p;
    p.kind = kind;
    // The sender's id becomes the target; `from` stays 0 because this side has no record to name.
    p.to = to.from;
    SendPacket(to.fromEndpoint, hub_.now + hub_.Delay(), std::move(p));
  }

  void SendDisconnect(ConnectionId id, const Connection& c) {
    if (c.remoteId == 0) return;  // the other side does not know us yet; its Accept will be answered
    Packet p;
    p.kind = PacketKind::Disconnect;
    p.from = id;
    p.to = c.remoteId;
    // Waits behind the last reliable message, since the receiver erases its record on Disconnect
    // and would drop data landing later.
    SendPacket(c.remoteEndpoint, std::max(hub_.now + hub_.Delay(), c.lastReliableDue), std::move(p));
  }

  void Emit(TransportEvent::Type type, ConnectionId id, uint8_t channel = 0, std::vector<uint8_t> data = {}) {
    ready_.push_back(TransportEvent{type, id, channel, std::move(data)});
  }

  void Receive(Packet p) {
    // Counts every packet taken from the inbox, even one that is then dropped; countIn() below
    // sees only data that is delivered.
    counters_.bytesIn += p.data.size() + InProcessHub::kSimulatedHeaderBytes;
    auto it = connections_.find(p.to);
    switch (p.kind) {
      case PacketKind::ConnectRequest: {
        // The limit covers all records, including connections this side opened itself with
        // Connect().
        if (port_ == 0 || static_cast<int>(connections_.size()) >= maxConnections_) {
          Reply(p, PacketKind::Refuse);
          return;
        }
        const ConnectionId id = nextConnection_++;
        // The accept is the connection's first reliable packet: nothing sent after it may land first.
        const double due = hub_.now + hub_.Delay();
        // This side knows both ids already, so it may send before the Accept has landed.
        connections_[id] = Connection{p.fromEndpoint, p.from, true, due};
        Packet accept;
        accept.kind = PacketKind::Accept;
        accept.from = id;
        accept.to = p.from;
        SendPacket(p.fromEndpoint, due, std::move(accept));
        Emit(TransportEvent::Type::Connected, id);
        return;
      }
      case PacketKind::Accept:
        if (it == connections_.end() || it->second.connected) {
          Reply(p, PacketKind::Disconnect);  // we gave up before the answer came: close the other side too
          return;
        }
        it->second.remoteEndpoint = p.fromEndpoint;
        it->second.remoteId = p.from;
        it->second.connected = true;
        Emit(TransportEvent::Type::Connected, p.to);
        return;
      case PacketKind::Refuse:
      case PacketKind::Disconnect:
        if (it == connections_.end()) return;
        connections_.erase(it);
        // A refused attempt and a closed connection look the same to the caller.
        Emit(TransportEvent::Type::Disconnected, p.to);
        return;
      case PacketKind::Data:
        // Unreliable data can overtake the Accept; the record is not connected yet, so the message
        // is dropped.
        if (it == connections_.end() || !it->second.connected) return;
        if (p.channel == kUnreliableChannel) {
          if (p.sequence <= it->second.lastSequenceIn) return;  // overtaken: sequenced, so dropped
          // Of arrivals 5, 7, 6 the last is dropped, while the gap between 5 and 7 is accepted.
          it->second.lastSequenceIn = p.sequence;
        }
        counters_.countIn(p.channel, p.data.size());
        Emit(TransportEvent::Type::Data, p.to, p.channel, std::move(p.data));
        return;
    }
  }

  InProcessHub::Impl& hub_;
  const uint32_t id_;
  uint16_t port_ = 0;
  int maxConnections_ = 0;
  size_t maxMessageBytes_ = kMaxMessageBytes;
  // Starts at 1 because 0 means no id yet. Shutdown() does not reset it, so a late packet for an
  // old connection cannot match a newer one.
  ConnectionId nextConnection_ = 1;
  std::unordered_map<ConnectionId, Connection> connections_;
  std::map<std::pair<double, uint64_t>, Packet> inbox_;  // by arrival time, then sending order
  std::deque<TransportEvent> ready_;
  TransportCounters counters_;
};

}  // namespace

void InProcessHub::Impl::Post(uint32_t endpoint, double due, Packet packet) {
  auto it = endpoints.find(endpoint);
  // A packet for a destroyed transport vanishes here, though its sender has already counted the
  // bytes.
  if (it != endpoints.end()) it->second->Deliver(due, std::move(packet));
}

InProcessHub::InProcessHub(uint64_t seed) : impl_(std::make_unique<Impl>(seed)) {}
InProcessHub::~InProcessHub() = default;

void InProcessHub::SetConditions(const LinkConditions& conditions) { impl_->conditions = conditions; }
void InProcessHub::SetTime(double seconds) { impl_->now = std::max(impl_->now, seconds); }
double InProcessHub::time() const { return impl_->now; }

std::unique_ptr<Transport> InProcessHub::CreateTransport() {
  return std::make_unique<InProcessTransport>(*impl_, impl_->nextEndpoint++);
}

}  // namespace norvo
