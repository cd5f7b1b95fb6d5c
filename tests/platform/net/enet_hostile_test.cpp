// What one hostile sender can do to the ENet transport's listening host: flood it with datagrams
// ENet cannot read, or send a message far above the limit.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/net/enet_transport.h"

namespace norvo {
namespace {

using Clock = std::chrono::steady_clock;
using Type = TransportEvent::Type;

TransportSettings Loopback(uint16_t port) {
  TransportSettings s;
  s.address = "127.0.0.1";
  s.port = port;
  s.connectTimeoutMs = 3000;
  s.stopFlushMs = 0;  // one thread runs both ends: nobody answers while one of them stops
  return s;
}

// Polls until `done` holds or `limit` passes, one 16 ms frame at a time, as a game would.
template <class Done>
bool Frames(std::initializer_list<Transport*> all, std::vector<TransportEvent>& events, Clock::duration limit,
            Done done) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    for (Transport* t : all) {
      TransportEvent ev;
      while (t->Poll(ev)) events.push_back(std::move(ev));
    }
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return false;
}

int Count(const std::vector<TransportEvent>& events, Type type) {
  int n = 0;
  for (const auto& e : events) n += e.type == type;
  return n;
}

TEST(EnetHostile, AFloodOfDatagramsAboveFourKilobytesKeepsNoPlayerOut) {
  auto server = CreateEnetTransport();
  ASSERT_TRUE(server->Listen(Loopback(0)));
  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  std::thread flood([&] {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::vector<uint8_t> junk(4097, 0xAB);
    while (!stop) {  // about 10,000 a second
      for (int i = 0; i < 10; ++i)
        sent += sendto(s, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    close(s);
  });
  while (sent < 2000) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the socket is full of it
  auto client = CreateEnetTransport();
  const ConnectionId id = client->Connect(Loopback(server->port()));
  std::vector<TransportEvent> events;
  // Without the flood a loopback join takes a few frames.
  const bool joined = Frames({server.get(), client.get()}, events, std::chrono::milliseconds(500), [&] {
    return Count(events, Type::Connected) == 2;
  });
  std::vector<uint8_t> hello{1, 2, 3};
  if (joined) client->Send(id, kReliableChannel, hello);
  const bool heard = joined && Frames({server.get(), client.get()}, events, std::chrono::milliseconds(500),
                                      [&] { return Count(events, Type::Data) == 1; });
  stop = true;
  flood.join();
  EXPECT_TRUE(joined);
  EXPECT_TRUE(heard);
}

// A socket of the given loopback address (127.0.0.x: all of them are this machine).
int SocketFrom(const char* address) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  inet_pton(AF_INET, address, &from.sin_addr);
  bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from);
  return s;
}

// One machine that opens connection after connection and never says a word holds only a few of
// the server's slots; a player from elsewhere still joins.
TEST(EnetHostile, OneAddressHoldsOnlyAFewConnectionsThatSayNothing) {
  auto server = CreateEnetTransport();
  TransportSettings listen = Loopback(0);
  listen.maxConnections = 32;
  ASSERT_TRUE(server->Listen(listen));
  ASSERT_EQ(enet_initialize(), 0);
  ENetAddress from{};
  enet_address_set_host(&from, "127.0.0.2");
  ENetHost* opener = enet_host_create(&from, 20, kChannelCount, 0, 0);
  ASSERT_TRUE(opener);
  ENetAddress to{};
  enet_address_set_host(&to, "127.0.0.1");
  to.port = server->port();
  for (int i = 0; i < 20; ++i) enet_host_connect(opener, &to, kChannelCount, kProtocolVersion);
  std::vector<TransportEvent> events;
  Frames({server.get()}, events, std::chrono::seconds(2), [&] {
    ENetEvent ev;
    while (enet_host_service(opener, &ev, 0) > 0)
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    return false;
  });
  EXPECT_EQ(Count(events, Type::Connected), static_cast<int>(enet_tuning::kWaitingPerAddress));

  auto client = CreateEnetTransport();
  client->Connect(Loopback(server->port()));
  const size_t before = events.size();
  EXPECT_TRUE(Frames({server.get(), client.get()}, events, std::chrono::seconds(2), [&] {
    int connected = 0;
    for (size_t i = before; i < events.size(); ++i) connected += events[i].type == Type::Connected;
    return connected == 2;
  })) << "the player's connect is answered on both ends";
  enet_host_destroy(opener);
  enet_deinitialize();
}

// 10,000 datagrams a second from one address, unreadable ones and random bytes, for three
// seconds, at a server whose frames take 40 ms (a busy game's): two clients' updates, one every
// frame each way, never wait 200 ms.
TEST(EnetHostile, AFloodFromOneAddressLeavesRealUpdatesOnTime) {
  auto server = CreateEnetTransport();
  ASSERT_TRUE(server->Listen(Loopback(0)));
  std::unique_ptr<Transport> clients[2] = {CreateEnetTransport(), CreateEnetTransport()};
  ConnectionId toServer[2];
  for (int i = 0; i < 2; ++i) toServer[i] = clients[i]->Connect(Loopback(server->port()));
  std::vector<ConnectionId> atServer;
  std::vector<TransportEvent> events, clientEvents;
  ASSERT_TRUE(Frames({server.get()}, events, std::chrono::seconds(2), [&] {
    for (auto& c : clients) {
      TransportEvent ev;
      while (c->Poll(ev)) clientEvents.push_back(std::move(ev));
    }
    return Count(events, Type::Connected) == 2 && Count(clientEvents, Type::Connected) == 2;
  }));
  for (const TransportEvent& e : events)
    if (e.type == Type::Connected) atServer.push_back(e.connection);

  std::atomic<bool> stop{false};
  std::atomic<int> sent{0};
  constexpr int kFloodMax = 30000;
  std::thread flood([&] {
    const int s = SocketFrom("127.0.0.3");
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(server->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<uint8_t> unreadable(4097, 0xAB), random(512);
    uint32_t x = 12345;
    const auto start = Clock::now();
    while (!stop && sent < kFloodMax) {
      for (int i = 0; i < 10; ++i) {
        for (uint8_t& b : random) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
        const std::vector<uint8_t>& junk = i % 2 ? random : unreadable;
        sent += sendto(s, junk.data(), junk.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0;
      }
      // 10,000 a second on the wall clock
      std::this_thread::sleep_until(start + std::chrono::microseconds(100 * sent.load()));
    }
    close(s);
  });

  // Each frame every client sends one update to the server and the server one to each client.
  Clock::time_point last[4];
  Clock::duration worst{};
  std::fill(std::begin(last), std::end(last), Clock::now());
  const std::vector<uint8_t> update(24, 5);
  const auto end = Clock::now() + std::chrono::seconds(3);
  auto poll = [&](Transport& t) {
    TransportEvent ev;
    while (t.Poll(ev)) {
      if (ev.type != Type::Data) continue;
      const int slot = &t == server.get() ? (ev.connection == atServer[0] ? 0 : 1) : (&t == clients[0].get() ? 2 : 3);
      const Clock::time_point now = Clock::now();
      worst = std::max(worst, now - last[slot]);
      last[slot] = now;
    }
  };
  // The clients' frames fall halfway through the server's, as they would on other machines.
  while (Clock::now() < end) {
    for (int i = 0; i < 2; ++i) server->Send(atServer[i], kUnreliableChannel, update);
    poll(*server);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 2; ++i) {
      clients[i]->Send(toServer[i], kUnreliableChannel, update);
      poll(*clients[i]);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  stop = true;
  flood.join();
  const auto worstMs = std::chrono::duration_cast<std::chrono::milliseconds>(worst).count();
  std::cout << "flood of " << sent << " datagrams: the largest gap between updates was " << worstMs << " ms\n";
  EXPECT_GT(sent, 20000);
  EXPECT_LE(worstMs, 200);
}

TEST(EnetHostile, AMessageAboveTheLimitIsRefusedBeforeItIsReassembled) {
  auto server = CreateEnetTransport();
  ASSERT_TRUE(server->Listen(Loopback(0)));
  // A sender that ignores the limit: plain ENet with its own 32 MiB default.
  ASSERT_EQ(enet_initialize(), 0);
  ENetHost* sender = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
  ASSERT_TRUE(sender);
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = server->port();
  ENetPeer* peer = enet_host_connect(sender, &address, kChannelCount, kProtocolVersion);
  std::vector<TransportEvent> events;
  auto serviceSender = [&] {
    ENetEvent ev;
    while (enet_host_service(sender, &ev, 0) > 0)
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    return peer->state == ENET_PEER_STATE_CONNECTED;
  };
  ASSERT_TRUE(Frames({server.get()}, events, std::chrono::seconds(3), serviceSender));

  constexpr size_t kHuge = 8 * 1024 * 1024;
  const std::vector<uint8_t> huge(kHuge, 7);
  enet_peer_send(peer, kReliableChannel, enet_packet_create(huge.data(), huge.size(), ENET_PACKET_FLAG_RELIABLE));
  const uint64_t before = server->counters().bytesIn;
  Frames({server.get()}, events, std::chrono::milliseconds(1500), [&] {
    serviceSender();
    return false;
  });
  // Refused at the first fragment and never acknowledged, the sender stalls on its window:
  // what reached the server stays a small part of the message.
  EXPECT_LT(server->counters().bytesIn - before, kHuge / 8);
  EXPECT_EQ(Count(events, Type::Data), 0);
  enet_peer_reset(peer);
  enet_host_destroy(sender);
  enet_deinitialize();
}

// A peer from before versions (0) or from a later one: refused before the game hears of it, and
// told which version this server speaks.
TEST(EnetHostile, APeerOfAnotherProtocolVersionIsRefusedAndToldTheServersVersion) {
  auto server = CreateEnetTransport();
  ASSERT_TRUE(server->Listen(Loopback(0)));
  ASSERT_EQ(enet_initialize(), 0);
  for (const uint32_t version : {0u, kProtocolVersion + 1}) {
    ENetHost* other = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    ASSERT_TRUE(other);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = server->port();
    enet_host_connect(other, &address, kChannelCount, version);
    std::vector<TransportEvent> events;
    bool refused = false;
    uint32_t told = 0;
    Frames({server.get()}, events, std::chrono::seconds(3), [&] {
      ENetEvent ev;
      while (enet_host_service(other, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT) refused = true, told = ev.data;
      }
      return refused;
    });
    EXPECT_TRUE(refused) << "version " << version;
    EXPECT_EQ(told, kProtocolVersion);
    EXPECT_EQ(Count(events, Type::Connected), 0) << "version " << version;
    enet_host_destroy(other);
  }
  enet_deinitialize();
}

}  // namespace
}  // namespace norvo
