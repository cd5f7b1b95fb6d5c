// What one hostile sender can do to the ENet transport's listening host: flood it with datagrams
// ENet cannot read, or send a message far above the limit.
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
  ENetPeer* peer = enet_host_connect(sender, &address, kChannelCount, 0);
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

}  // namespace
}  // namespace norvo
