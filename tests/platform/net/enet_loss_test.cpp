// The ENet transport over a loopback wire that loses, delays and reorders datagrams: what a
// leaving peer sent still arrives, and a connection lives through heavy loss.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "../../support/udp_wire_filter.h"
#include "platform/net/enet_transport.h"

namespace norvo {
namespace {

using testing::UdpWireFilter;
using Clock = std::chrono::steady_clock;
using Type = TransportEvent::Type;

TransportSettings Loopback(uint16_t port) {
  TransportSettings s;
  s.address = "127.0.0.1";
  s.port = port;
  s.connectTimeoutMs = 10000;
  return s;
}

// A listening transport serviced on a thread of its own, as a server in another process is.
class ServerThread {
 public:
  ServerThread() {
    EXPECT_TRUE(t_->Listen(Loopback(0)));
    port_ = t_->port();
    thread_ = std::thread([this] {
      while (!stop_) {
        TransportEvent ev;
        while (t_->Poll(ev)) {
          std::lock_guard lock(mutex_);
          events_.push_back(std::move(ev));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  ~ServerThread() {
    stop_ = true;
    thread_.join();
  }
  uint16_t port() const { return port_; }
  std::vector<TransportEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Waits until `done(events)` holds, at most `limit`.
  template <class Done>
  bool WaitFor(Clock::duration limit, Done done) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done(events())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done(events());
  }

 private:
  std::unique_ptr<Transport> t_ = CreateEnetTransport();
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<TransportEvent> events_;
  std::thread thread_;
};

bool Has(const std::vector<TransportEvent>& events, Type type) {
  for (const auto& e : events)
    if (e.type == type) return true;
  return false;
}

std::vector<uint8_t> Numbered(int i) { return {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}; }

// Polls the client until it is connected, at most `limit`.
bool ConnectThrough(Transport& client, ConnectionId id, Clock::duration limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    TransportEvent ev;
    while (client.Poll(ev)) {
      if (ev.connection == id && ev.type == Type::Connected) return true;
      if (ev.connection == id && ev.type == Type::Disconnected) return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Enough runs that a fault showing in one run of four would show here.
constexpr int kRuns = 12;

TEST(EnetUnderLoss, AStoppingPeerDeliversWhatItSentAndItsDisconnect) {
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run + 1));
    ServerThread server;
    const UdpWireFilter::Direction bad{.loss = 0.3, .delayMs = 50, .jitterMs = 20};
    UdpWireFilter wire(server.port(), bad, bad, run + 1);
    auto client = CreateEnetTransport();
    const ConnectionId id = client->Connect(Loopback(wire.port()));
    ASSERT_TRUE(ConnectThrough(*client, id, std::chrono::seconds(10)));
    constexpr int kMessages = 20;
    for (int i = 0; i < kMessages; ++i) client->Send(id, kReliableChannel, Numbered(i));
    const auto stopping = Clock::now();
    client->Shutdown();
    // Well inside the 15 s peer timeout: the server heard the disconnect, it did not time out.
    ASSERT_TRUE(server.WaitFor(std::chrono::seconds(4), [](const auto& e) { return Has(e, Type::Disconnected); }));
    EXPECT_LT(Clock::now() - stopping, std::chrono::seconds(4));
    std::vector<std::vector<uint8_t>> got;
    for (const auto& e : server.events())
      if (e.type == Type::Data) got.push_back(e.data);
    ASSERT_EQ(got.size(), size_t{kMessages});
    for (int i = 0; i < kMessages; ++i) EXPECT_EQ(got[i], Numbered(i));
  }
}

TEST(EnetUnderLoss, AConnectionLivesThroughHalfOfEveryDatagramLostForThirtySeconds) {
  ServerThread server;
  const UdpWireFilter::Direction half{.loss = 0.5, .delayMs = 50, .jitterMs = 10};
  UdpWireFilter wire(server.port(), half, half, 7);
  auto client = CreateEnetTransport();
  const ConnectionId id = client->Connect(Loopback(wire.port()));
  ASSERT_TRUE(ConnectThrough(*client, id, std::chrono::seconds(20)));
  const auto end = Clock::now() + std::chrono::seconds(30);
  int sent = 0;
  bool dropped = false;
  while (Clock::now() < end && !dropped) {
    client->Send(id, kReliableChannel, Numbered(sent++));
    for (int i = 0; i < 100; ++i) {  // a message every 100 ms, polled every millisecond
      TransportEvent ev;
      while (client->Poll(ev)) dropped |= ev.type == Type::Disconnected;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_FALSE(dropped);
  EXPECT_FALSE(Has(server.events(), Type::Disconnected));
  // Everything arrives, in order, within a few resends of the last one (at half of every datagram
  // lost, a resend's back-off can reach seconds; ten is ample).
  auto all = [&] {
    int n = 0;
    for (const auto& e : server.events()) n += e.type == Type::Data;
    return n == sent;
  };
  const auto last = Clock::now() + std::chrono::seconds(10);
  while (!all() && Clock::now() < last) {
    TransportEvent ev;
    while (client->Poll(ev)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(all());
  int i = 0;
  for (const auto& e : server.events())
    if (e.type == Type::Data) {
      EXPECT_EQ(e.data, Numbered(i++));
    }
}

}  // namespace
}  // namespace norvo
