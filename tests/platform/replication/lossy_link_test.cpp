// A host and two clients over the in-process hub's loss, delay and reordering, run after run
// from different seeds; and what the server does with connections that never join.
#include <gtest/gtest.h>

#include "link_runs.h"

namespace norvo::testing {
namespace {

// Enough runs that a fault showing in one run of four would show here.
constexpr int kRuns = 16;

TEST(LossyLink, EveryRunAgreesAndAClientsLastWordBeforeLeavingArrives) {
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run + 1));
    LinkRun r(run + 1, Peers::Wire::InProcess);
    r.peers.hub.SetConditions({.latency = 0.1, .jitter = 0.02, .loss = 0.2, .reorder = 0.2});
    ASSERT_TRUE(r.start());
    // Five seconds of frames at most.
    ASSERT_TRUE(r.peers.tickUntil([&] {
      r.spawnThingWhenJoined();
      return r.agree();
    }, 250));

    NetworkConnection* conn = Peers::peer(*r.c1).clientConnection();
    conn->Send(kLastWord, [](NetWriter& w) { w.WriteString("bye"); });
    Peers::peer(*r.c1).StopClient();
    ASSERT_TRUE(r.peers.tickUntil([&] { return Peers::peer(*r.host).connections().size() == 2; }, 100));
    EXPECT_EQ(r.players.heard, std::vector<std::string>{"bye"});
  }
}

TEST(LossyLink, AConnectionThatSendsNoReadyInTimeIsDroppedAndFreesItsSlot) {
  LinkRun r(1, Peers::Wire::InProcess);
  NetworkPeer& server = Peers::peer(*r.host);
  server.readyTimeout = 1.0f;
  TransportSettings one = Address(0);
  one.maxConnections = 1;
  ASSERT_TRUE(server.StartServer(one));
  RawEnd& idle = r.peers.raw();
  idle.t->Connect(Address(server.port()));
  ASSERT_TRUE(r.peers.tickUntil([&] { return idle.id != 0; }));

  // The slot is taken: a player cannot get in until the idle connection has been dropped.
  ASSERT_TRUE(Peers::peer(*r.c1).StartClient(Address(server.port())));
  r.peers.tick(10);
  EXPECT_FALSE(Peers::peer(*r.c1).clientConnection());
  EXPECT_FALSE(idle.disconnected());
  ASSERT_TRUE(r.peers.tickUntil([&] { return idle.disconnected(); }, 60));

  ASSERT_TRUE(Peers::peer(*r.c1).StartClient(Address(server.port())));
  ASSERT_TRUE(r.peers.tickUntil([&] {
    NetworkConnection* c = Peers::peer(*r.c1).clientConnection();
    return c && c->player(0);
  }));
  // A connection that did send Ready stays past the deadline.
  r.peers.tick(100);
  EXPECT_TRUE(Peers::peer(*r.c1).clientConnection());
  EXPECT_EQ(server.connections().size(), 1u);
}

}  // namespace
}  // namespace norvo::testing
