/*
 * Holds two transports, a simulated in-process one and ENet over loopback, to the same contract,
 * then tests the simulation alone. A contract test gets its Network from the test parameter, makes
 * Endpoints on it and alternates draining them with stepping time, so one test body fits both
 * simulated and wall time. Endpoints keep every event they poll, and the checks count or filter
 * that record. The simulation tests move the hub's clock by hand in 1 ms slices, so their outcome
 * depends on the seed and link conditions and not on machine speed. In-process transports must be
 * destroyed before their hub.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/net/enet_transport.h"
#include "platform/net/in_process_transport.h"

namespace norvo {
namespace {

using Type = TransportEvent::Type;
using Bytes = std::vector<uint8_t>;

// Either network, behind one way of making transports and letting time pass.
class Network {
 public:
  virtual ~Network() = default;
  virtual std::unique_ptr<Transport> Make() = 0;
  virtual void Step() = 0;  // let one short slice of time pass
  // Bounds the wait, so a condition that never comes true fails the test instead of hanging it.
  virtual int maxSteps() const = 0;
};

class InProcessNetwork : public Network {
 public:
  InProcessNetwork() { hub.SetConditions({.latency = 0.02, .jitter = 0.01}); }
  std::unique_ptr<Transport> Make() override { return hub.CreateTransport(); }
  // Moves the simulated clock without sleeping. At 5 ms a step, the 20 ms latency alone takes four
  // steps.
  void Step() override { hub.SetTime(hub.time() + 0.005); }
  int maxSteps() const override { return 400; }  // two simulated seconds
  InProcessHub hub{7};
};

class EnetNetwork : public Network {
 public:
  std::unique_ptr<Transport> Make() override { return CreateEnetTransport(); }
  void Step() override { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }
  int maxSteps() const override { return 2500; }  // five seconds of wall time at most
};

// A transport and every event it has produced so far.
struct Endpoint {
  std::unique_ptr<Transport> t;
  std::vector<TransportEvent> events;
  // Polls until nothing is waiting. `t` may be null: a test can destroy its transport and go on
  // running the link.
  void Drain() {
    TransportEvent ev;
    while (t && t->Poll(ev)) events.push_back(std::move(ev));
  }
  // Totals count from the creation of the endpoint, so tests wait for a total and not for a new
  // event.
  int Count(Type type) const {
    int n = 0;
    for (const auto& e : events) n += e.type == type;
    return n;
  }
  std::vector<Bytes> Data(uint8_t channel) const {
    std::vector<Bytes> out;
    for (const auto& e : events) {
      if (e.type == Type::Data && e.channel == channel) out.push_back(e.data);
    }
    return out;
  }
  // Returns 0 when nothing has connected; the tests treat 0 as no connection.
  ConnectionId FirstConnected() const {
    for (const auto& e : events) {
      if (e.type == Type::Connected) return e.connection;
    }
    return 0;
  }
};

// Port 0 lets the transport choose a port, which the test reads back with port(), so tests do not
// compete for a fixed one.
TransportSettings Loopback(uint16_t port = 0) {
  TransportSettings s;
  s.address = "127.0.0.1";
  s.port = port;
  // Short enough for a failed connect to show within maxSteps(): two simulated seconds or about
  // five real ones.
  s.connectTimeoutMs = 300;
  s.stopFlushMs = 0;  // one thread runs both ends: nobody answers while one of them stops
  return s;
}

// The parameter is a factory and not a network, so each test starts on a new one with no
// connections or clock left from another.
class TransportContract : public ::testing::TestWithParam<std::function<std::unique_ptr<Network>()>> {
 protected:
  void SetUp() override { net = GetParam()(); }

  Endpoint Make() { return Endpoint{net->Make(), {}}; }
  // Steps and drains `all` until `done` holds; false if it never does within the network's bound.
  bool PumpUntil(std::initializer_list<Endpoint*> all, const std::function<bool()>& done) {
    for (int i = 0; i < net->maxSteps(); ++i) {
      // Drains before asking, because `done` sees only recorded events. An endpoint missing from
      // the list is not polled here, so its events stay unseen.
      for (Endpoint* e : all) e->Drain();
      if (done()) return true;
      net->Step();
    }
    return false;
  }
  // A listening server and one connected client; the connection ids on each side.
  void ConnectPair(Endpoint& server, Endpoint& client, ConnectionId& atServer, ConnectionId& atClient) {
    // The ids come back through references because the ASSERT macros need a function that returns
    // void.
    ASSERT_TRUE(server.t->Listen(Loopback()));
    ASSERT_NE(server.t->port(), 0);
    atClient = client.t->Connect(Loopback(server.t->port()));
    ASSERT_NE(atClient, 0u);
    // The two ends learn of the connection at different moments, so both must report it before
    // either id is used.
    ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
      return server.Count(Type::Connected) == 1 && client.Count(Type::Connected) == 1;
    }));
    atServer = server.FirstConnected();
    EXPECT_EQ(client.FirstConnected(), atClient);
  }

  // Endpoints are locals of the test body, so they are gone before this member and the hub it may
  // own.
  std::unique_ptr<Network> net;
};

TEST_P(TransportContract, ConnectsAndCarriesBothChannelsBothWays) {
  Endpoint server = Make(), client = Make();
  ConnectionId atServer, atClient;
  ConnectPair(server, client, atServer, atClient);

  // The first byte numbers the message, which lets the check below prove order as well as arrival.
  for (uint8_t i = 0; i < 20; ++i) ASSERT_TRUE(client.t->Send(atClient, kReliableChannel, Bytes{i, 0xAA}));
  ASSERT_TRUE(client.t->Send(atClient, kUnreliableChannel, Bytes{0x55}));
  ASSERT_TRUE(server.t->Send(atServer, kReliableChannel, Bytes{1, 2, 3}));
  client.t->Flush();
  server.t->Flush();
  ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
    return server.Data(kReliableChannel).size() == 20 && server.Data(kUnreliableChannel).size() == 1 &&
           client.Data(kReliableChannel).size() == 1;
  }));
  const auto reliable = server.Data(kReliableChannel);
  for (uint8_t i = 0; i < 20; ++i) EXPECT_EQ(reliable[i], (Bytes{i, 0xAA}));
  EXPECT_EQ(server.Data(kUnreliableChannel)[0], Bytes{0x55});
  EXPECT_EQ(client.Data(kReliableChannel)[0], (Bytes{1, 2, 3}));
  for (const auto& e : server.events) EXPECT_EQ(e.connection, atServer);

  const TransportCounters c = client.t->counters();
  // 20 messages of two bytes and one of a single byte make 41; the server must count the same 41
  // as received.
  EXPECT_EQ(c.userBytesOut, 20u * 2 + 1);
  EXPECT_EQ(c.userBytesIn, 3u);
  EXPECT_GT(c.bytesOut, c.userBytesOut);  // headers and handshake travel too
  EXPECT_EQ(server.t->counters().userBytesIn, 41u);
}

TEST_P(TransportContract, DisconnectReachesBothEndsAfterQueuedReliableMessages) {
  Endpoint server = Make(), client = Make();
  ConnectionId atServer, atClient;
  ConnectPair(server, client, atServer, atClient);

  ASSERT_TRUE(server.t->Send(atServer, kReliableChannel, Bytes{9}));
  server.t->Disconnect(atServer);
  // Sending is refused from the moment of Disconnect, before the other end knows, while the
  // message queued earlier still has to arrive.
  EXPECT_FALSE(server.t->Send(atServer, kReliableChannel, Bytes{10}));
  ASSERT_TRUE(PumpUntil({&server, &client}, [&] {
    return server.Count(Type::Disconnected) == 1 && client.Count(Type::Disconnected) == 1;
  }));
  EXPECT_EQ(client.Data(kReliableChannel), std::vector<Bytes>{Bytes{9}});
  // Disconnected must be the last event, so a receiver can drop its state for the connection at
  // that point.
  EXPECT_EQ(client.events.back().type, Type::Disconnected);
  EXPECT_EQ(client.events.back().connection, atClient);
  EXPECT_FALSE(client.t->Send(atClient, kReliableChannel, Bytes{1}));
}

TEST_P(TransportContract, RefusesWhatCannotBeSent) {
  Endpoint server = Make(), client = Make();
  ConnectionId atServer, atClient;
  ConnectPair(server, client, atServer, atClient);
  // An unknown connection, a channel that does not exist and one byte above the size limit: each
  // is refused at the call, and none may touch the counters.
  EXPECT_FALSE(client.t->Send(atClient + 100, kReliableChannel, Bytes{1}));
  EXPECT_FALSE(client.t->Send(atClient, 2, Bytes{1}));
  EXPECT_FALSE(client.t->Send(atClient, kReliableChannel, Bytes(kMaxMessageBytes + 1)));
  EXPECT_EQ(client.t->counters().userBytesOut, 0u);
}

TEST_P(TransportContract, ConnectingToNobodyEndsInDisconnected) {
  Endpoint probe = Make(), client = Make();
  ASSERT_TRUE(probe.t->Listen(Loopback()));
  const uint16_t deadPort = probe.t->port();
  probe.t->Shutdown();  // a port that was just free, now with nobody behind it
  // Connect still returns a valid id; the failure comes later as a Disconnected event for that id,
  // with no Connected before it.
  const ConnectionId id = client.t->Connect(Loopback(deadPort));
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PumpUntil({&client}, [&] { return client.Count(Type::Disconnected) == 1; }));
  EXPECT_EQ(client.Count(Type::Connected), 0);
  EXPECT_EQ(client.events.back().connection, id);
}

TEST_P(TransportContract, ListeningTwiceOnOnePortFails) {
  Endpoint a = Make(), b = Make();
  ASSERT_TRUE(a.t->Listen(Loopback()));
  // `a` is still listening, so its port is taken; the second listener must report that at once by
  // returning false.
  EXPECT_FALSE(b.t->Listen(Loopback(a.t->port())));
}

// The names go by position: index 0 is InProcess and any other index is Enet. Keep the order of
// the factories in step with the name function.
INSTANTIATE_TEST_SUITE_P(
    Transports, TransportContract,
    ::testing::Values([]() -> std::unique_ptr<Network> { return std::make_unique<InProcessNetwork>(); },
                      []() -> std::unique_ptr<Network> { return std::make_unique<EnetNetwork>(); }),
    [](const auto& info) { return info.index == 0 ? std::string("InProcess") : std::string("Enet"); });

// The simulation itself: a server and a client on one hub, stepped in 1 ms slices.
class InProcessLink : public ::testing::Test {
 protected:
  void Connect(const LinkConditions& conditions, uint64_t seed = 1) {
    server.t.reset();  // transports go before the hub they live on
    client.t.reset();
    hub = std::make_unique<InProcessHub>(seed);
    hub->SetConditions(conditions);
    server = Endpoint{hub->CreateTransport(), {}};
    client = Endpoint{hub->CreateTransport(), {}};
    TransportSettings s;
    s.port = 7777;
    ASSERT_TRUE(server.t->Listen(s));
    atClient = client.t->Connect(s);
    // One simulated second leaves ample room for the handshake under the slowest conditions used
    // below.
    Run(1.0);
    atServer = server.FirstConnected();
    ASSERT_NE(atServer, 0u);
    ASSERT_EQ(client.FirstConnected(), atClient);
  }
  // Draining after every slice records events in the order in which simulated time delivers them.
  // The loop stops at the first slice that reaches or passes the end.
  void Run(double seconds) {
    const double end = hub->time() + seconds;
    while (hub->time() < end) {
      hub->SetTime(hub->time() + 0.001);
      server.Drain();
      client.Drain();
    }
  }
  // Sends 0..n-1 (as 2-byte big-endian numbers), one per millisecond, then lets everything land.
  void SendNumbered(uint8_t channel, int n) {
    for (int i = 0; i < n; ++i) {
      // 999 travels as 3, 231, and Received rebuilds it as 3 * 256 + 231.
      ASSERT_TRUE(client.t->Send(atClient, channel, Bytes{uint8_t(i >> 8), uint8_t(i & 0xFF)}));
      Run(0.001);
    }
    Run(2.0);
  }
  std::vector<int> Received(uint8_t channel) const {
    std::vector<int> out;
    for (const Bytes& b : server.Data(channel)) out.push_back(b[0] << 8 | b[1]);
    return out;
  }

  // Declared before the endpoints on purpose: members are destroyed in reverse order, so the
  // transports go first and the hub last.
  std::unique_ptr<InProcessHub> hub;
  Endpoint server, client;
  ConnectionId atServer = 0, atClient = 0;
};

TEST_F(InProcessLink, ReliableChannelStaysCompleteAndOrderedUnderJitterAndLoss) {
  // Jitter far above the sending interval would reorder anything not held in order.
  Connect({.latency = 0.05, .jitter = 0.2, .loss = 0.5, .reorder = 0.5});
  SendNumbered(kReliableChannel, 500);
  const auto got = Received(kReliableChannel);
  // Fatal, because the loop below indexes 500 entries.
  ASSERT_EQ(got.size(), 500u);
  for (int i = 0; i < 500; ++i) EXPECT_EQ(got[i], i);
}

TEST_F(InProcessLink, NothingArrivesBeforeTheLatency) {
  Connect({.latency = 0.1});
  ASSERT_TRUE(client.t->Send(atClient, kReliableChannel, Bytes{1}));
  // Stops at about 99 ms of the 100 ms latency; the 2 ms further down carry the clock past it.
  Run(0.099);
  EXPECT_TRUE(server.Data(kReliableChannel).empty());
  Run(0.002);
  EXPECT_EQ(server.Data(kReliableChannel).size(), 1u);
}

TEST_F(InProcessLink, UnreliableChannelLosesAboutItsShareAndNeverGoesBack) {
  Connect({.latency = 0.02, .loss = 0.25});
  SendNumbered(kUnreliableChannel, 1000);
  const auto got = Received(kUnreliableChannel);
  // About 750 of 1000 should survive a loss of a quarter. The bounds leave 70 on either side, and
  // the fixed seed makes the result repeat.
  EXPECT_GT(got.size(), 680u);
  EXPECT_LT(got.size(), 820u);
  // Strictly rising numbers rule out duplicates as well as an old message after a newer one.
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1], got[i]);
  // Lost messages left the sender but never reached the receiver.
  EXPECT_EQ(client.t->counters().userBytesOut, 2000u);
  EXPECT_EQ(server.t->counters().userBytesIn, 2 * got.size());
}

TEST_F(InProcessLink, ReorderedUnreliableMessagesAreOvertakenAndDropped) {
  // With one message per millisecond, one held back 10 ms is passed by about nine younger ones and
  // dropped unless they are held too. That leaves about 800.
  Connect({.latency = 0.02, .reorder = 0.2, .reorderDelay = 0.01});
  SendNumbered(kUnreliableChannel, 1000);
  const auto got = Received(kUnreliableChannel);
  // A held-back message lands after younger ones, so sequencing drops it; nothing else is lost.
  EXPECT_GT(got.size(), 700u);
  EXPECT_LT(got.size(), 900u);
  for (size_t i = 1; i < got.size(); ++i) EXPECT_LT(got[i - 1], got[i]);
  // Nothing younger exists to overtake the last message, so it arrives even if it was held back.
  EXPECT_EQ(got.back(), 999);
  EXPECT_GT(server.t->counters().bytesIn, server.t->counters().userBytesIn + 8 * got.size());
}

TEST_F(InProcessLink, SameSeedSameRun) {
  auto run = [this](uint64_t seed) {
    // Connect builds a new hub each time, so no random state carries over from one run to the
    // next.
    Connect({.latency = 0.01, .jitter = 0.03, .loss = 0.2, .reorder = 0.1}, seed);
    SendNumbered(kUnreliableChannel, 300);
    return Received(kUnreliableChannel);
  };
  const auto first = run(42);
  EXPECT_EQ(run(42), first);
  EXPECT_NE(run(43), first);
}

TEST_F(InProcessLink, ListenerTurnsAwayConnectionsAboveItsLimit) {
  Connect({.latency = 0.01});  // one of the four
  std::vector<Endpoint> more;
  TransportSettings s;
  s.port = 7777;
  for (int i = 0; i < 4; ++i) {
    more.push_back(Endpoint{hub->CreateTransport(), {}});
    more.back().t->Connect(s);
  }
  // Run() drains only the fixture's two endpoints, so this loop steps the clock itself and drains
  // the extra clients too.
  for (int i = 0; i < 100; ++i) {
    hub->SetTime(hub->time() + 0.001);
    server.Drain();
    for (auto& e : more) e.Drain();
  }
  EXPECT_EQ(server.Count(Type::Connected), 4);
  // Five clients compete for four places. Which one is turned away is left open; only the total is
  // checked.
  int refused = 0;
  for (auto& e : more) refused += e.Count(Type::Disconnected);
  EXPECT_EQ(refused, 1);
}

TEST_F(InProcessLink, DestroyedTransportDisconnectsItsPeers) {
  Connect({.latency = 0.01});
  // No Disconnect call comes first: destroying the transport alone must tell the server, well
  // within the 100 ms that follow.
  client.t.reset();
  Run(0.1);
  EXPECT_EQ(server.Count(Type::Disconnected), 1);
  EXPECT_FALSE(server.t->Send(atServer, kReliableChannel, Bytes{1}));
}

}  // namespace
}  // namespace norvo
