// A host and two clients over real UDP through a loopback wire that loses a fifth of the
// datagrams each way and delays them 100–120 ms (so they also arrive out of order): run after
// run, every machine must agree within five seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "../../support/udp_wire_filter.h"
#include "link_runs.h"

namespace norvo::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRuns = 20;
constexpr auto kAgreeWithin = std::chrono::seconds(5);

TEST(LossyUdp, AHostAndTwoClientsAgreeWithinFiveSecondsInEveryRun) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("seed " + std::to_string(run + 1));
    LinkRun r(run + 1, Peers::Wire::Udp);
    ASSERT_TRUE(Peers::peer(*r.host).StartHost(Address(0)));
    const UdpWireFilter::Direction bad{.loss = 0.2, .delayMs = 100, .jitterMs = 20};
    UdpWireFilter wire(Peers::peer(*r.host).port(), bad, bad, run + 1);
    const auto start = Clock::now();
    ASSERT_TRUE(r.startClients(wire.port()));
    // Frames as long as the wall clock says, so that the worlds' timers keep real time.
    auto last = start;
    bool agreed = false;
    while (!agreed && Clock::now() - start < kAgreeWithin) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto now = Clock::now();
      r.peers.tick(1, std::chrono::duration<float>(now - last).count());
      last = now;
      r.spawnThingWhenJoined();
      agreed = r.agree();
    }
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    EXPECT_TRUE(agreed) << "no agreement after " << seconds.back() << " s";
  }
  std::sort(seconds.begin(), seconds.end());
  std::cout << "agreement after " << seconds.front() << " s at best, " << seconds[seconds.size() / 2]
            << " s in the middle, " << seconds.back() << " s at worst\n";
}

}  // namespace
}  // namespace norvo::testing
